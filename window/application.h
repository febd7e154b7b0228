#pragma once

#include <QApplication>
#include <exception>

#include "ui/error_box.h"

namespace quorvane {

// The program's application object. Every event is delivered under one guard: a failure that
// escapes its receiver (running out of memory while a widget lays itself out, say) is shown in
// an error box (once the event is over, for a queued call), the event goes no further, and the
// program goes on with the next one.
class Application : public QApplication {
  Q_OBJECT

 public:
  Application(int& argc, char** argv);
  ~Application() override;
  // The program's application object, or nullptr when the program runs under another.
  static Application* instance();

  // Failures are shown in `errorBox` from now on; the main window gives its own for as long as it
  // exists. nullptr goes back to the toolkit's error box.
  void showFailuresIn(ui::ErrorBox* errorBox);

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  void tell(std::exception_ptr failure);

  ui::QtErrorBox toolkitErrorBox_;
  ui::ErrorBox* errorBox_ = &toolkitErrorBox_;
};

}  // namespace quorvane
