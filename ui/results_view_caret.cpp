// The results view's caret: blinking while the view has the focus, and the notices of its moves
// and of the selection's changes.

#include <QAccessible>
#include <QApplication>

#include "ui/results_view.h"

namespace quorvane::ui {

void ResultsView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  restartBlinking();
}

void ResultsView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  blinkTimer_.stop();
  viewport()->update();
}

void ResultsView::restartBlinking() {
  caretShown_ = true;
  const int flashTime = QApplication::cursorFlashTime();
  if (hasFocus() && flashTime > 0) {
    blinkTimer_.start(flashTime / 2, this);
  } else {
    blinkTimer_.stop();
  }
  viewport()->update();
}

void ResultsView::timerEvent(QTimerEvent* event) {
  if (event->timerId() == blinkTimer_.timerId()) {
    caretShown_ = !caretShown_;
    viewport()->update();
  } else if (event->timerId() == tripleClickTimer_.timerId()) {
    tripleClickTimer_.stop();
  } else if (event->timerId() == autoScrollTimer_.timerId()) {
    autoScroll();
  } else {
    QAbstractScrollArea::timerEvent(event);
  }
}

// Notices of a moved caret or changed selection, to listeners, screen readers and the X11
// primary selection.
void ResultsView::caretMoved(TextPosition oldCaret, TextPosition oldAnchor) {
  if (caret_ != oldCaret) pageCaretY_.reset();
  const bool selectionChanged =
      std::minmax(caret_, anchor_) != std::minmax(oldCaret, oldAnchor) && (hasSelection() || oldCaret != oldAnchor);
  viewport()->update();
  if (caret_ != oldCaret) {
    if (notices_->listening()) {
      QAccessibleTextCursorEvent event(this, clampedInt(lines_.offsetOf(caret_)));
      notices_->send(event);
    }
    emit cursorPositionChanged();
  }
  if (selectionChanged) {
    if (notices_->listening()) {
      const auto [from, to] = selectionRange();
      QAccessibleTextSelectionEvent event(this, clampedInt(lines_.offsetOf(from)), clampedInt(lines_.offsetOf(to)));
      notices_->send(event);
    }
    if (!selectingByMouse_) updatePrimarySelection();
    emit this->selectionChanged();
  }
}

void ResultsView::updatePrimarySelection() const {
  if (hasSelection() && primarySelection_->available()) primarySelection_->setText(selectedText());
}

}  // namespace quorvane::ui
