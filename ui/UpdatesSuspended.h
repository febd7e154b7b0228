#pragma once

#include <QWidget>

namespace quorvane::ui {

// Switches a widget's painting off while it lives; the widget is repainted once afterwards,
// also when the work in between fails.
class UpdatesSuspended {
 public:
  explicit UpdatesSuspended(QWidget& widget) : widget_(widget) { widget_.setUpdatesEnabled(false); }
  ~UpdatesSuspended() { widget_.setUpdatesEnabled(true); }
  UpdatesSuspended(const UpdatesSuspended&) = delete;
  UpdatesSuspended& operator=(const UpdatesSuspended&) = delete;

 private:
  QWidget& widget_;
};

}  // namespace quorvane::ui
