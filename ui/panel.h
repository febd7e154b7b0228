#pragma once

#include <QLabel>

namespace quorvane::ui {

// A panel: a caption inside up to two one-pixel bevels, an outer and an inner one. Being a label,
// it shows its caption to screen readers as its text.
class Panel : public QLabel {
  Q_OBJECT

 public:
  enum class Bevel { None, Raised, Lowered };

  Panel(Bevel outer, Bevel inner, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Bevel outer_;
  Bevel inner_;
};

}  // namespace quorvane::ui
