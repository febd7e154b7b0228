#pragma once

#include <QLineEdit>
#include <cstdint>

class QToolButton;

namespace quorvane::ui {

// A one-line edit for a whole number with two arrow buttons. It takes digits, signs, the decimal
// separator and control characters, and refuses other characters and Enter with a beep. Up, Down
// and the arrows step the value by one and rewrite the text in plain digits. A text that is not
// a whole number stays as typed and reads as 0. Screen readers meet it as a spin button, and hear
// nothing of the number being selected as the focus comes and deselected as it goes, as with the
// toolkit's spin box, whose selection is that of a line edit inside it.
class SpinEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit SpinEdit(QWidget* parent);

  std::int32_t value() const;
  void setValue(std::int32_t value);
  // Steps the value from what the text reads as, stopping at the ends of the 32-bit range.
  void stepBy(int step);

  QToolButton* upButton() const { return up_; }
  QToolButton* downButton() const { return down_; }

 signals:
  // A key was refused (and the beep sounded).
  void inputRefused();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Runs `change` of the selection without telling screen readers of it.
  template <typename Change>
  void quietly(Change change);
  QToolButton* makeArrow(Qt::ArrowType arrow, int step);
  bool accepts(const QString& typed) const;
  void refuse();

  QToolButton* up_;
  QToolButton* down_;
};

}  // namespace quorvane::ui
