// The control's text, caret and selection, and the notices of their changes. Its edits, keys and
// input methods are in text_control_editing.cpp, its caret movement in text_control_movement.cpp,
// its mouse commands in text_control_mouse.cpp.

#include "ui/results_view/text_control.h"

#include <QAccessible>

namespace quorvane::ui {

TextControl::TextControl(QObject* accessibleObject, TextViewport& viewport)
    : accessibleObject_(accessibleObject), viewport_(viewport) {}

void TextControl::setSource(std::shared_ptr<const LineSource> source) {
  const bool listening = notices_->listening();
  TextChangeNotice notice;
  if (listening) {
    notice.removedLength = lines_.characterCount();
    notice.removedStart = ScreenReaderNotices::startOf(lines_, {}, lines_.end());
  }
  lines_.reset(std::move(source));
  history_.clear();
  clickedWord_.reset();
  clickedLine_.reset();
  layout_.dropLayouts();
  const TextPosition oldCaret = caret_;
  const TextPosition oldAnchor = anchor_;
  caret_ = anchor_ = {};
  caretGoalX_.reset();
  composition_ = {};
  layout_.showComposition(caret_, composition_);
  layout_.showFromStart();
  viewport_.repaintViewport();
  if (listening) {
    notice.insertedLength = lines_.characterCount();
    notice.insertedStart = ScreenReaderNotices::startOf(lines_, {}, lines_.end());
    notices_->sendTextChange(accessibleObject_, notice);
    // As the toolkit's edit does after a new text, the caret is told at the start even where it
    // stood there already.
    if (oldCaret == caret_) {
      QAccessibleTextCursorEvent event(accessibleObject_, 0);
      notices_->send(event);
    }
  }
  emit textChanged();
  caretMoved(oldCaret, oldAnchor);
}

QString TextControl::selectedText() const {
  const auto [from, to] = selectionRange();
  return lines_.text(from, to);
}

void TextControl::setTextCursorPosition(TextPosition position, bool select) {
  moveCaret(position, select ? Move::Keep : Move::Anchor);
}

void TextControl::setSelection(TextPosition anchor, TextPosition caret) {
  placeCaret(anchor, caret);
  ensureCaretVisible();
}

void TextControl::placeCaret(TextPosition anchor, TextPosition caret) {
  const TextPosition oldCaret = caret_;
  const TextPosition oldAnchor = anchor_;
  anchor_ = anchor;
  caret_ = caret;
  caretGoalX_.reset();
  caretMoved(oldCaret, oldAnchor);
}

// Unlike other selections, selecting everything leaves the view where it is, and Page Up and
// Down go on from where the caret was on screen before.
void TextControl::selectAll() {
  const std::optional<qreal> pageCaretY = pageCaretY_;
  placeCaret({}, lines_.end());
  pageCaretY_ = pageCaretY;
}

// Notices of a moved caret or changed selection, to listeners, screen readers and the X11
// primary selection.
void TextControl::caretMoved(TextPosition oldCaret, TextPosition oldAnchor) {
  if (caret_ != oldCaret) pageCaretY_.reset();
  const bool selectionChanged =
      std::minmax(caret_, anchor_) != std::minmax(oldCaret, oldAnchor) && (hasSelection() || oldCaret != oldAnchor);
  viewport_.repaintViewport();
  if (caret_ != oldCaret) {
    if (notices_->listening()) {
      QAccessibleTextCursorEvent event(accessibleObject_, clampedInt(lines_.offsetOf(caret_)));
      notices_->send(event);
    }
    emit cursorPositionChanged();
  }
  if (selectionChanged) {
    if (notices_->listening()) {
      const auto [from, to] = selectionRange();
      QAccessibleTextSelectionEvent event(accessibleObject_, clampedInt(lines_.offsetOf(from)),
                                          clampedInt(lines_.offsetOf(to)));
      notices_->send(event);
    }
    if (!selectingByMouse_) updatePrimarySelection();
    emit this->selectionChanged();
  }
}

void TextControl::updatePrimarySelection() const {
  if (!hasSelection() || !primarySelection_->available()) return;
  const auto [from, to] = selectionRange();
  primarySelection_->setRange(std::make_unique<SelectedRange>(lines_, from, to));
}

}  // namespace quorvane::ui
