// The control's text, caret and selection, and the notices of their changes. Its edits, keys and
// input methods are in text_control_editing.cpp, its caret movement in text_control_movement.cpp,
// its mouse commands in text_control_mouse.cpp.

#include "ui/results_view/text_control.h"

#include <QAccessible>
#include <QCoreApplication>
#include <utility>

namespace quorvane::ui {

TextControl::TextControl(QObject* accessibleObject, TextViewport& viewport)
    : accessibleObject_(accessibleObject), viewport_(viewport) {}

namespace {

// Posted at the toolkit's low priority once a new text is set, after the window's request to
// paint it, so that it arrives once the window has painted.
const QEvent::Type kNewTextPainted = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

void TextControl::setSource(std::shared_ptr<const LineSource> source) {
  const bool listening = notices_->listening();
  if (listening && !newTextNotice_) newTextNotice_ = NewTextNotice{removalNotice({}, lines_.end())};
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
    newTextNotice_->selectionChanged = newTextNotice_->selectionChanged || oldCaret != oldAnchor;
    QCoreApplication::postEvent(this, new QEvent(kNewTextPainted), Qt::LowEventPriority);
  }
  emit textChanged();
  caretMoved(oldCaret, oldAnchor, CaretNotices::WithNewText);
}

bool TextControl::event(QEvent* event) {
  if (event->type() != kNewTextPainted) return QObject::event(event);
  sendNewTextNotice();
  return true;
}

// The caret and the selection stand at the start of the new text still: anything that moves them
// sends this notice first.
void TextControl::sendNewTextNotice() {
  if (!newTextNotice_) return;
  NewTextNotice notice = *std::exchange(newTextNotice_, std::nullopt);
  notice.change.insertedLength = lines_.characterCount();
  notice.change.insertedStart = ScreenReaderNotices::startOf(lines_, {}, lines_.end());
  notices_->sendTextChange(accessibleObject_, notice.change);
  // As the toolkit's edit does after a new text, the caret is told at the start even where it
  // stood there already.
  QAccessibleTextCursorEvent caret(accessibleObject_, 0);
  notices_->send(caret);
  if (notice.selectionChanged) {
    QAccessibleTextSelectionEvent selection(accessibleObject_, 0, 0);
    notices_->send(selection);
  }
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
void TextControl::caretMoved(TextPosition oldCaret, TextPosition oldAnchor, CaretNotices notices) {
  if (caret_ != oldCaret) pageCaretY_.reset();
  const bool selectionChanged =
      std::minmax(caret_, anchor_) != std::minmax(oldCaret, oldAnchor) && (hasSelection() || oldCaret != oldAnchor);
  viewport_.repaintViewport();
  const bool tell = notices == CaretNotices::Send && notices_->listening();
  if (tell) sendNewTextNotice();
  if (caret_ != oldCaret) {
    if (tell) {
      QAccessibleTextCursorEvent event(accessibleObject_, clampedInt(lines_.offsetOf(caret_)));
      notices_->send(event);
    }
    emit cursorPositionChanged();
  }
  if (selectionChanged) {
    if (tell) {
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
