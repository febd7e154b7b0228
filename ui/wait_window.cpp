#include "ui/wait_window.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QTimer>

#include "ui/user_input.h"

namespace quorvane::ui {

WaitWindow::WaitWindow(const QString& title, const QString& text, std::chrono::milliseconds delay)
    : title_(title), text_(text), delay_(delay) {
  sinceStart_.start();
}

WaitWindow::~WaitWindow() = default;

void WaitWindow::waitUntil(const std::function<bool()>& over) {
  // The window system counts a window's close as input, so input is not left out of the events
  // handled here but dropped by the filter, which lets a close through.
  QCoreApplication::instance()->installEventFilter(this);
  // The timer wakes the event loop to ask again.
  QTimer poll;
  poll.start(kPoll);
  while (!over()) {
    if (!window_ && std::chrono::milliseconds(sinceStart_.elapsed()) >= delay_) {
      window_ = std::make_unique<QProgressDialog>();
      window_->setWindowTitle(title_);
      window_->setLabelText(text_);
      window_->setCancelButton(nullptr);
      // No end known: the bar shows that the program is busy.
      window_->setRange(0, 0);
      // Closing the main window meanwhile ends the program, whether this shows or not.
      window_->setAttribute(Qt::WA_QuitOnClose, false);
      window_->show();
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  QCoreApplication::instance()->removeEventFilter(this);
  for (auto& [receiver, event] : typed_) {
    if (receiver) QCoreApplication::postEvent(receiver, event.release());
  }
}

bool WaitWindow::eventFilter(QObject* receiver, QEvent* event) {
  if (!isUserInput(event->type())) return false;
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
      typed_.emplace_back(receiver, event->clone());
      break;
    default:
      break;
  }
  event->ignore();
  return true;
}

}  // namespace quorvane::ui
