// The control's mouse commands: clicks, drags and selecting by words and lines.

#include <QTextLayout>

#include "ui/results_view/text_control.h"

namespace quorvane::ui {

bool TextControl::press(QPoint point, bool extend, bool thirdClick) {
  const TextPosition at = layout_.positionAtPoint(point);
  const auto [from, to] = selectionRange();
  if (thirdClick) {
    // A third click selects the caret's whole line with its line break. On the empty last line
    // that selects nothing, and the selection then grows as after a single click.
    const TextPosition start{caret_.line, 0};
    const TextPosition end = nextCharacter({caret_.line, lines_.lineLength(caret_.line)});
    setSelection(start, end);
    clickedLine_.reset();
    if (start != end) clickedLine_ = {start, end, layout_.caretX(end)};
  } else if (extend) {
    extendSelectionTo(point);
  } else if (hasSelection() && from <= at && at <= to) {
    return true;
  } else {
    clickedWord_.reset();
    clickedLine_.reset();
    moveCaret(at, Move::Anchor);
  }
  selectingByMouse_ = true;
  ensureCaretVisible();
  return false;
}

// Shift-clicks and drags extend the selection by characters, or, after a double or triple click,
// by the words or lines it selected. The view does not follow the caret here: a drag beyond the
// view scrolls it bit by bit.
void TextControl::extendSelectionTo(QPoint point) {
  if (clickedLine_) {
    extendByLines(layout_.positionAtPoint(point));
  } else if (clickedWord_) {
    extendByWords(point);
  } else {
    placeCaret(anchor_, layout_.positionAtPoint(point));
  }
}

// The selection grows by whole lines, always holding the line first clicked.
void TextControl::extendByLines(TextPosition at) {
  const auto [start, end, clickedX] = *clickedLine_;
  if (start <= at && at <= end) {
    setSelection(start, end);
    caretGoalX_ = clickedX;
  } else if (at < start) {
    placeCaret(end, {at.line, 0});
  } else {
    placeCaret(start, nextCharacter({at.line, lines_.lineLength(at.line)}));
  }
}

// The selection grows by whole words: to the start or the end of the word under the pointer,
// whichever is nearer, always holding the word first clicked. Between words, and at a line's
// start, it stays as it is.
void TextControl::extendByWords(QPoint point) {
  const auto [wordStart, wordEnd, clickedX] = *clickedWord_;
  const TextPosition at = layout_.positionAtPoint(point);
  if (wordStart <= at && at <= wordEnd) {
    setSelection(wordStart, wordEnd);
    caretGoalX_ = clickedX;
    return;
  }
  if (at.column == 0) return;
  const TextPosition start = startOfWord(at);
  const TextPosition end = endOfWord(start);
  if (start == end || layout_.visualLineOf(start).lineNumber() != layout_.visualLineOf(end).lineNumber()) return;
  const qreal x = point.x() - LinesLayout::kMargin;
  const qreal startX = layout_.caretX(start);
  const qreal endX = layout_.caretX(end);
  if (x < startX || x > endX) return;
  placeCaret(at < wordStart ? wordEnd : wordStart, x - startX < endX - x ? start : end);
}

// Without a drag, a press on the selection places the caret where it is let go.
void TextControl::release(QPoint point, bool onSelection) {
  if (onSelection) {
    const TextPosition at = layout_.positionAtPoint(point);
    placeCaret(at, at);
  }
  selectingByMouse_ = false;
  updatePrimarySelection();
}

void TextControl::doubleClick(QPoint point) {
  const TextPosition at = layout_.positionAtPoint(point);
  if (layout_.visualLineOf(at).textLength() > 0) {
    placeCaret(startOfWord(at), endOfWord(startOfWord(at)));
    // Selecting a word counts as moving the caret, even to where it was: paging starts afresh.
    pageCaretY_.reset();
  } else {
    placeCaret(at, at);
  }
  clickedWord_.reset();
  if (hasSelection()) clickedWord_ = {anchor_, caret_, layout_.caretX(caret_)};
  // Dragging on extends the selection by words, or by lines after a triple click.
  selectingByMouse_ = selectingByMouse_ || clickedWord_ || clickedLine_;
  updatePrimarySelection();
}

void TextControl::pastePrimarySelection(QPoint point) {
  if (!primarySelection_->available()) return;
  moveCaret(layout_.positionAtPoint(point), Move::Anchor);
  insertPasted(primarySelection_->text());
}

}  // namespace quorvane::ui
