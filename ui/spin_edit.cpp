#include "ui/spin_edit.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QSignalBlocker>
#include <QToolButton>
#include <algorithm>
#include <limits>

#include "quorvane/points.h"
#include "ui/accessible_factory.h"
#include "ui/spin_edit_accessible.h"

namespace quorvane::ui {

namespace {

constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 100;

// Stepping stops at the ends of the 32-bit range instead of wrapping round.
std::int32_t stepped(std::int32_t value, int step) {
  // At 2147483647 a step of 1 gives 2147483648 here and is clamped back; a 32-bit sum would
  // overflow before the clamp could see it.
  const std::int64_t next = std::int64_t{value} + step;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(next, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

SpinEdit::SpinEdit(QWidget* parent)
    : QLineEdit(parent), up_(makeArrow(Qt::UpArrow, 1)), down_(makeArrow(Qt::DownArrow, -1)) {
  installAccessibleFactory<SpinEdit, SpinEditAccessible>();
  up_->setAccessibleName(QStringLiteral("Up"));
  down_->setAccessibleName(QStringLiteral("Down"));
  connect(this, &QLineEdit::textChanged, this, [this] {
    QAccessibleValueChangeEvent changed(this, value());
    QAccessible::updateAccessibility(&changed);
  });
}

QToolButton* SpinEdit::makeArrow(Qt::ArrowType arrow, int step) {
  auto* button = new QToolButton(this);
  button->setArrowType(arrow);
  // A click would otherwise take the focus from the number; the pressed handler below gives it to
  // the edit instead.
  button->setFocusPolicy(Qt::NoFocus);
  button->setCursor(Qt::ArrowCursor);
  button->setAutoRepeat(true);
  button->setAutoRepeatDelay(kRepeatDelayMs);
  button->setAutoRepeatInterval(kRepeatIntervalMs);
  connect(button, &QToolButton::pressed, this, [this] { setFocus(Qt::MouseFocusReason); });
  connect(button, &QToolButton::clicked, this, [this, step] { stepBy(step); });
  return button;
}

std::int32_t SpinEdit::value() const { return spinEditValue(text().toStdString()); }

void SpinEdit::setValue(std::int32_t value) { setText(QString::number(value)); }

void SpinEdit::stepBy(int step) { setValue(stepped(value(), step)); }

void SpinEdit::refuse() {
  QApplication::beep();
  emit inputRefused();
}

bool SpinEdit::accepts(const QString& typed) const {
  const QString decimalSeparator = locale().decimalPoint();
  // An empty text passes, which lets keys such as Left and Home through; so do Backspace and
  // Ctrl+C, whose text is a control character.
  return std::all_of(typed.begin(), typed.end(), [&](QChar c) {
    const bool control = c.unicode() < 32 || c.unicode() == 127;
    const bool digit = c >= u'0' && c <= u'9';
    return control || digit || c == u'+' || c == u'-' || decimalSeparator.contains(c);
  });
}

void SpinEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up:
      stepBy(1);
      return;
    case Qt::Key_Down:
      stepBy(-1);
      return;
    // Enter's text is a control character that accepts() would pass, so it is refused by key code.
    // Returning leaves the event accepted, so it does not reach the parent.
    case Qt::Key_Return:
    case Qt::Key_Enter:
      refuse();
      return;
    default:
      break;
  }
  if (!accepts(event->text())) {
    refuse();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

template <typename Change>
void SpinEdit::quietly(Change change) {
  // The line edit tells screen readers of its selection from the signals of the object that holds
  // its text; while they are blocked it tells nothing, and is repainted here instead.
  QObject* text = nullptr;
  for (QObject* child : children()) {
    if (QLatin1String(child->metaObject()->className()) == QLatin1String("QWidgetLineControl")) text = child;
  }
  const QSignalBlocker quiet(text);
  change();
  update();
}

void SpinEdit::focusInEvent(QFocusEvent* event) {
  quietly([&] { QLineEdit::focusInEvent(event); });
}

void SpinEdit::focusOutEvent(QFocusEvent* event) {
  quietly([&] { QLineEdit::focusOutEvent(event); });
}

void SpinEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  const int frame = 1;
  const int buttonWidth = height() * 2 / 3;
  const int buttonsLeft = width() - frame - buttonWidth;
  const int half = (height() - 2 * frame) / 2;
  up_->setGeometry(buttonsLeft, frame, buttonWidth, half);
  // The lower button takes the odd pixel: at height 23 the upper one gets 10 rows and this one 11.
  down_->setGeometry(buttonsLeft, frame + half, buttonWidth, height() - 2 * frame - half);
  setTextMargins(0, 0, buttonWidth, 0);
}

}  // namespace quorvane::ui
