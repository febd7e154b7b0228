// The results view's mouse: clicks, drags and double and triple clicks handed to its control,
// dragging text out, dropping text in, scrolling while a drag is beyond the view, and the
// context menu.

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>

#include "ui/results_view/results_view.h"

namespace quorvane::ui {

void ResultsView::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  mightStartDrag_ = false;
  const bool thirdClick = tripleClickTimer_.isActive() &&
                          (control_.layout().contentPoint(point) - tripleClickPoint_).toPoint().manhattanLength() <
                              QApplication::startDragDistance();
  if (thirdClick) tripleClickTimer_.stop();
  if (control_.press(point, event->modifiers() & Qt::ShiftModifier, thirdClick)) {
    mightStartDrag_ = true;
    dragStart_ = point;
  }
  restartBlinking();
}

void ResultsView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const QPoint point = event->position().toPoint();
  if (mightStartDrag_) {
    if ((point - dragStart_).manhattanLength() > QApplication::startDragDistance()) startDrag();
    return;
  }
  if (!control_.selectingByMouse()) return;
  control_.extendSelectionTo(point);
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
  control_.extendSelectionTo(dragPoint_);
  constexpr int kSlowest = 100;  // milliseconds between lines just outside the view
  autoScrollTimer_.start(std::max(kSlowest * 7 / std::max(beyond, 7), 5), this);
}

void ResultsView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::MiddleButton) {
    control_.pastePrimarySelection(point);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  autoScrollTimer_.stop();
  const bool onSelection = mightStartDrag_;
  mightStartDrag_ = false;
  control_.release(point, onSelection);
}

void ResultsView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  mightStartDrag_ = false;
  const QPoint point = event->position().toPoint();
  control_.doubleClick(point);
  tripleClickPoint_ = control_.layout().contentPoint(point);
  tripleClickTimer_.start(QGuiApplication::styleHints()->mouseDoubleClickInterval(), this);
  event->accept();
}

// While the drag runs it takes the mouse; where the platform offers no drag at all, the release
// that follows places the caret as a click would. The text moves unless the drop asks for a copy
// (Ctrl held); moved within the view, the drop has moved it already.
void ResultsView::startDrag() {
  auto* data = new SelectedRange(control_.selectedText());
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
  if (action == Qt::MoveAction && drag->target() != viewport()) control_.deleteSelection();
}

// Drops: text goes in where it is dropped. Files (urls) are no text here: they are left to the
// window, which opens them.

namespace {

bool isDroppableText(const QMimeData* data) { return data && !data->hasUrls() && !data->text().isEmpty(); }

}  // namespace

void ResultsView::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void ResultsView::dragMoveEvent(QDragMoveEvent* event) {
  if (!isDroppableText(event->mimeData())) {
    event->ignore();
    return;
  }
  dropCaret_ = control_.layout().positionAtPoint(event->position().toPoint());
  viewport()->update();
  event->acceptProposedAction();
}

void ResultsView::dragLeaveEvent(QDragLeaveEvent*) {
  dropCaret_.reset();
  viewport()->update();
}

void ResultsView::dropEvent(QDropEvent* event) {
  dropCaret_.reset();
  viewport()->update();
  if (!isDroppableText(event->mimeData())) {
    event->ignore();
    return;
  }
  const bool movesSelection = event->dropAction() == Qt::MoveAction && event->source() == this;
  control_.dropText(event->position().toPoint(), event->mimeData()->text(), movesSelection);
  event->acceptProposedAction();
  restartBlinking();
}

// The context menu: Undo, Redo, Cut, Copy, Paste, Delete, Select All, each enabled as it applies.

QMenu* ResultsView::createStandardContextMenu() {
  auto* menu = new QMenu(this);
  const auto add = [&](const QString& text, const char* name, QKeySequence::StandardKey key, bool enabled, auto slot) {
    const QKeySequence shortcut(key);
    const QString label = shortcut.isEmpty() ? text : text + u'\t' + shortcut.toString(QKeySequence::NativeText);
    QAction* action = menu->addAction(label, &control_, slot);
    action->setObjectName(QString::fromLatin1(name));
    action->setEnabled(enabled);
  };
  add(tr("&Undo"), "edit-undo", QKeySequence::Undo, control_.canUndo(), &TextControl::undo);
  add(tr("&Redo"), "edit-redo", QKeySequence::Redo, control_.canRedo(), &TextControl::redo);
  menu->addSeparator();
  add(tr("Cu&t"), "edit-cut", QKeySequence::Cut, control_.hasSelection(), &TextControl::cut);
  add(tr("&Copy"), "edit-copy", QKeySequence::Copy, control_.hasSelection(), &TextControl::copy);
  add(tr("&Paste"), "edit-paste", QKeySequence::Paste, !QGuiApplication::clipboard()->text().isEmpty(),
      &TextControl::paste);
  add(tr("Delete"), "edit-delete", QKeySequence::UnknownKey, control_.hasSelection(), &TextControl::deleteSelection);
  menu->addSeparator();
  const bool empty = lineCount() == 1 && lineText(0).isEmpty();
  add(tr("Select All"), "select-all", QKeySequence::SelectAll, !empty, &TextControl::selectAll);
  return menu;
}

void ResultsView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

}  // namespace quorvane::ui
