/*
 * Wraps the delivery of events in a guard that shows a failure in the box last set, or in the
 * toolkit's own.
 */
#include "window/Application.h"

#include "window/FailureBox.h"

namespace quorvane {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

Application* Application::instance() { return qobject_cast<Application*>(QCoreApplication::instance()); }

void Application::showFailuresIn(ui::ErrorBox* errorBox) {
  errorBox_ = errorBox != nullptr ? errorBox : &toolkitErrorBox_;
}

bool Application::notify(QObject* receiver, QEvent* event) {
  // Stays false when the receiver throws.
  bool delivered = false;
  runTellingFailure(*errorBox_, [&] { delivered = QApplication::notify(receiver, event); });
  return delivered;
}

}  // namespace quorvane
