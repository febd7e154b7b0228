// The results view's mouse: clicks, drags and selecting by words and lines, dragging text out,
// scrolling while a drag is beyond the view, and the context menu.

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLayout>

#include "ui/results_view.h"

namespace quorvane::ui {

void ResultsView::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  const TextPosition at = positionAtPoint(point);
  const auto [from, to] = selectionRange();
  mightStartDrag_ = false;
  if (tripleClickTimer_.isActive() &&
      (contentPoint(point) - tripleClickPoint_).toPoint().manhattanLength() < QApplication::startDragDistance()) {
    // A third click selects the caret's whole line with its line break. On the empty last line
    // that selects nothing, and the selection then grows as after a single click.
    tripleClickTimer_.stop();
    const TextPosition start{caret_.line, 0};
    const TextPosition end = nextCharacter({caret_.line, lines_.lineLength(caret_.line)});
    setSelection(start, end);
    clickedLine_.reset();
    if (start != end) clickedLine_ = {start, end, caretX(end)};
    selectingByMouse_ = true;
  } else if (event->modifiers() & Qt::ShiftModifier) {
    extendSelectionTo(point);
    selectingByMouse_ = true;
  } else if (hasSelection() && from <= at && at <= to) {
    // A press on the selection may start dragging it; without a drag it places the caret.
    mightStartDrag_ = true;
    dragStart_ = point;
    restartBlinking();
    return;
  } else {
    clickedWord_.reset();
    clickedLine_.reset();
    moveCaret(at, Move::Anchor);
    selectingByMouse_ = true;
  }
  ensureCaretVisible();
  restartBlinking();
}

// A point of the viewport measured from the top line's top, as a text edit places a triple click:
// scrolling inside a line moves it, scrolling by whole lines does not.
QPointF ResultsView::contentPoint(QPoint point) const { return QPointF(point) + QPointF(0, verticalOffset()); }

void ResultsView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const QPoint point = event->position().toPoint();
  if (mightStartDrag_) {
    if ((point - dragStart_).manhattanLength() > QApplication::startDragDistance()) startDrag();
    return;
  }
  if (!selectingByMouse_) return;
  extendSelectionTo(point);
  dragPoint_ = point;
  if (viewport()->rect().contains(point)) {
    autoScrollTimer_.stop();
  } else if (!autoScrollTimer_.isActive()) {
    autoScrollTimer_.start(0, this);
  }
}

// While a drag for a selection is held above or below the view, the view scrolls a line at a
// time towards the pointer, the faster the farther out it is, and the selection follows.
void ResultsView::autoScroll() {
  const QRect visible = viewport()->rect();
  const bool up = dragPoint_.y() < visible.top();
  const int beyond = up ? visible.top() - dragPoint_.y() : dragPoint_.y() - visible.bottom();
  if (beyond <= 0) {
    autoScrollTimer_.stop();
    return;
  }
  verticalScrollBar()->triggerAction(up ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
  extendSelectionTo(dragPoint_);
  constexpr int kSlowest = 100;  // milliseconds between lines just outside the view
  autoScrollTimer_.start(std::max(kSlowest * 7 / std::max(beyond, 7), 5), this);
}

// Shift-clicks and drags extend the selection by characters, or, after a double or triple click,
// by the words or lines it selected. The view does not follow the caret here: a drag beyond the
// view scrolls it bit by bit.
void ResultsView::extendSelectionTo(QPoint point) {
  if (clickedLine_) {
    extendByLines(positionAtPoint(point));
  } else if (clickedWord_) {
    extendByWords(point);
  } else {
    placeCaret(anchor_, positionAtPoint(point));
  }
}

// The selection grows by whole lines, always holding the line first clicked.
void ResultsView::extendByLines(TextPosition at) {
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
void ResultsView::extendByWords(QPoint point) {
  const auto [wordStart, wordEnd, clickedX] = *clickedWord_;
  const TextPosition at = positionAtPoint(point);
  if (wordStart <= at && at <= wordEnd) {
    setSelection(wordStart, wordEnd);
    caretGoalX_ = clickedX;
    return;
  }
  if (at.column == 0) return;
  const TextPosition start = startOfWord(at);
  const TextPosition end = endOfWord(start);
  if (start == end || visualLineOf(start).lineNumber() != visualLineOf(end).lineNumber()) return;
  const qreal x = point.x() - margin();
  const qreal startX = caretX(start);
  const qreal endX = caretX(end);
  if (x < startX || x > endX) return;
  placeCaret(at < wordStart ? wordEnd : wordStart, x - startX < endX - x ? start : end);
}

void ResultsView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::MiddleButton) {
    // A middle click pastes the primary selection where it points.
    if (primarySelection_->available()) {
      moveCaret(positionAtPoint(point), Move::Anchor);
      insertPasted(primarySelection_->text());
    }
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  autoScrollTimer_.stop();
  if (mightStartDrag_) {
    mightStartDrag_ = false;
    const TextPosition at = positionAtPoint(point);
    placeCaret(at, at);
  }
  selectingByMouse_ = false;
  updatePrimarySelection();
}

void ResultsView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  mightStartDrag_ = false;
  const QPoint point = event->position().toPoint();
  const TextPosition at = positionAtPoint(point);
  if (visualLineOf(at).textLength() > 0) {
    placeCaret(startOfWord(at), endOfWord(startOfWord(at)));
    // Selecting a word counts as moving the caret, even to where it was: paging starts afresh.
    pageCaretY_.reset();
  } else {
    placeCaret(at, at);
  }
  clickedWord_.reset();
  if (hasSelection()) clickedWord_ = {anchor_, caret_, caretX(caret_)};
  // Dragging on extends the selection by words, or by lines after a triple click.
  selectingByMouse_ = selectingByMouse_ || clickedWord_ || clickedLine_;
  tripleClickPoint_ = contentPoint(point);
  tripleClickTimer_.start(QGuiApplication::styleHints()->mouseDoubleClickInterval(), this);
  updatePrimarySelection();
  event->accept();
}

// While the drag runs it takes the mouse; where the platform offers no drag at all, the release
// that follows places the caret as a click would.
void ResultsView::startDrag() {
  auto* data = new QMimeData;
  data->setText(selectedText());
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
  if (action == Qt::MoveAction && drag->target() != viewport()) deleteSelection();
}

// The context menu: Undo, Redo, Cut, Copy, Paste, Delete, Select All, each enabled as it applies.

QMenu* ResultsView::createStandardContextMenu() {
  auto* menu = new QMenu(this);
  const auto add = [&](const QString& text, const char* name, QKeySequence::StandardKey key, bool enabled, auto slot) {
    const QKeySequence shortcut(key);
    const QString label = shortcut.isEmpty() ? text : text + u'\t' + shortcut.toString(QKeySequence::NativeText);
    QAction* action = menu->addAction(label, this, slot);
    action->setObjectName(QString::fromLatin1(name));
    action->setEnabled(enabled);
  };
  add(tr("&Undo"), "edit-undo", QKeySequence::Undo, canUndo(), &ResultsView::undo);
  add(tr("&Redo"), "edit-redo", QKeySequence::Redo, canRedo(), &ResultsView::redo);
  menu->addSeparator();
  add(tr("Cu&t"), "edit-cut", QKeySequence::Cut, hasSelection(), &ResultsView::cut);
  add(tr("&Copy"), "edit-copy", QKeySequence::Copy, hasSelection(), &ResultsView::copy);
  add(tr("&Paste"), "edit-paste", QKeySequence::Paste, !QGuiApplication::clipboard()->text().isEmpty(),
      &ResultsView::paste);
  add(tr("Delete"), "edit-delete", QKeySequence::UnknownKey, hasSelection(), &ResultsView::deleteSelection);
  menu->addSeparator();
  const bool empty = lineCount() == 1 && lines_.lineLength(0) == 0;
  add(tr("Select All"), "select-all", QKeySequence::SelectAll, !empty, &ResultsView::selectAll);
  return menu;
}

void ResultsView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

}  // namespace quorvane::ui
