#include "ui/spin_edit_accessible.h"

#include <QFontMetrics>
#include <QStyle>
#include <cstdint>
#include <limits>

#include "ui/spin_edit.h"

namespace quorvane::ui {

SpinEditAccessible::SpinEditAccessible(SpinEdit* edit) : QAccessibleWidget(edit, QAccessible::SpinBox) {}

SpinEdit* SpinEditAccessible::edit() const { return static_cast<SpinEdit*>(widget()); }

QAccessible::Role SpinEditAccessible::role() const { return QAccessible::SpinBox; }

QAccessible::State SpinEditAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.editable = !edit()->isReadOnly();
  state.selectableText = true;
  return state;
}

QString SpinEditAccessible::text(QAccessible::Text t) const {
  // The value is told as typed: a lone "-" is given as "-", while currentValue gives 0.
  if (t == QAccessible::Value) return edit()->text();
  return QAccessibleWidget::text(t);
}

// Each base lies at its own address within the object, and the caller casts the void pointer
// straight to the interface it asked for. Returning plain `this` would make it call through the
// wrong base.
void* SpinEditAccessible::interface_cast(QAccessible::InterfaceType type) {
  switch (type) {
    case QAccessible::ValueInterface:
      return static_cast<QAccessibleValueInterface*>(this);
    case QAccessible::TextInterface:
      return static_cast<QAccessibleTextInterface*>(this);
    case QAccessible::EditableTextInterface:
      return static_cast<QAccessibleEditableTextInterface*>(this);
    default:
      return QAccessibleWidget::interface_cast(type);
  }
}

QStringList SpinEditAccessible::actionNames() const {
  return QAccessibleWidget::actionNames() << increaseAction() << decreaseAction();
}

void SpinEditAccessible::doAction(const QString& actionName) {
  if (actionName == increaseAction())
    edit()->stepBy(1);
  else if (actionName == decreaseAction())
    edit()->stepBy(-1);
  else
    QAccessibleWidget::doAction(actionName);
}

QVariant SpinEditAccessible::currentValue() const { return edit()->value(); }

// A variant that does not convert to an int sets 0.
void SpinEditAccessible::setCurrentValue(const QVariant& value) { edit()->setValue(value.toInt()); }

// The spin edits have no bounds: any 32-bit number will do.
QVariant SpinEditAccessible::maximumValue() const { return std::numeric_limits<std::int32_t>::max(); }

QVariant SpinEditAccessible::minimumValue() const { return std::numeric_limits<std::int32_t>::min(); }

QVariant SpinEditAccessible::minimumStepSize() const { return 1; }

// A line edit has at most one selection.
void SpinEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  if (selectionIndex != 0 || !edit()->hasSelectedText()) return;
  *startOffset = edit()->selectionStart();
  *endOffset = edit()->selectionEnd();
}

int SpinEditAccessible::selectionCount() const { return edit()->hasSelectedText() ? 1 : 0; }

void SpinEditAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void SpinEditAccessible::removeSelection(int selectionIndex) {
  if (selectionIndex == 0) edit()->deselect();
}

void SpinEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  // QLineEdit wants a length, not an end: offsets 2 and 5 select 3 characters from 2.
  if (selectionIndex == 0) edit()->setSelection(startOffset, endOffset - startOffset);
}

int SpinEditAccessible::cursorPosition() const { return edit()->cursorPosition(); }

void SpinEditAccessible::setCursorPosition(int position) { edit()->setCursorPosition(position); }

QString SpinEditAccessible::text(int startOffset, int endOffset) const {
  return edit()->text().mid(startOffset, endOffset - startOffset);
}

int SpinEditAccessible::characterCount() const { return static_cast<int>(edit()->text().size()); }

namespace {

// The space a line edit keeps between its frame and its text, left and right.
constexpr int kLineEditTextMargin = 2;

}  // namespace

// Where a character stands on the screen, measured from the left of the text area inside the
// frame, where a spin edit's number starts.
QRect SpinEditAccessible::characterRect(int offset) const {
  const QString text = edit()->text();
  // The end of the text is a caret place but no character, so it gets an empty rectangle too.
  if (offset < 0 || offset >= text.size()) return {};
  const QFontMetrics metrics(edit()->font());
  const int frame = edit()->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit());
  const int inset = frame + kLineEditTextMargin;
  // The text margins hold the room that resizeEvent keeps for the arrow buttons, so they are taken
  // off as well as the frame.
  const QRect area = edit()->rect().marginsRemoved(edit()->textMargins()).adjusted(inset, frame, -inset, -frame);
  const int left = area.left() + metrics.horizontalAdvance(text.left(offset));
  const int top = area.top() + (area.height() - metrics.height()) / 2;
  const QRect character(left, top, metrics.horizontalAdvance(text.at(offset)), metrics.height());
  return character.translated(edit()->mapToGlobal(QPoint(0, 0)));
}

int SpinEditAccessible::offsetAtPoint(const QPoint& point) const {
  const QPoint inside = edit()->mapFromGlobal(point);
  if (!edit()->rect().contains(inside)) return -1;
  // Gives the nearest caret place, so a point right of the last character yields the text's
  // length.
  return edit()->cursorPositionAt(inside);
}

// Moving the caret to both ends scrolls the text so that the part between them shows.
void SpinEditAccessible::scrollToSubstring(int startIndex, int endIndex) {
  // The start comes last, so the caret stays there; a selection is lost on the way.
  edit()->setCursorPosition(endIndex);
  edit()->setCursorPosition(startIndex);
}

// The whole text shares one plain style.
QString SpinEditAccessible::attributes(int, int* startOffset, int* endOffset) const {
  *startOffset = 0;
  *endOffset = characterCount();
  return {};
}

void SpinEditAccessible::deleteText(int startOffset, int endOffset) { replaceText(startOffset, endOffset, {}); }

void SpinEditAccessible::insertText(int offset, const QString& text) { replaceText(offset, offset, text); }

void SpinEditAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
  // insert writes over the selection: on "1234" the range 1 to 3 with "9" gives "194". An empty
  // range must move the caret, which also drops an old selection that insert would otherwise
  // delete.
  if (endOffset > startOffset)
    edit()->setSelection(startOffset, endOffset - startOffset);
  else
    edit()->setCursorPosition(startOffset);
  edit()->insert(text);
}

}  // namespace quorvane::ui
