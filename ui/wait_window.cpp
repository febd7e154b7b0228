#include "ui/wait_window.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QTimer>

namespace quorvane::ui {
namespace {

constexpr std::chrono::milliseconds kPoll{10};

}  // namespace

WaitWindow::WaitWindow(const QString& title, const QString& text, std::chrono::milliseconds delay)
    : title_(title), text_(text), delay_(delay) {
  sinceStart_.start();
}

WaitWindow::~WaitWindow() = default;

void WaitWindow::waitUntil(const std::function<bool()>& over) {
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
      window_->show();
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
  }
}

}  // namespace quorvane::ui
