#pragma once

#include <QString>

namespace quorvane::ui {

// Tells the user about a failure and waits until it is acknowledged.
class ErrorBox {
 public:
  virtual ~ErrorBox() = default;
  virtual void show(const QString& caption, const QString& text) = 0;
};

// An application-modal message box with a stop icon and an OK button, showing its text as plain
// text, wrapped where it must be, a long path too, and with its middle left out where it would
// not fit on the screen; screen readers read it, and Ctrl+C copies it, whole and as it is.
class QtErrorBox : public ErrorBox {
 public:
  void show(const QString& caption, const QString& text) override;
};

}  // namespace quorvane::ui
