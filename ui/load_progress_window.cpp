#include "ui/load_progress_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QProgressDialog>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "ui/user_input.h"

namespace quorvane::ui {
namespace {

constexpr int kSteps = 1000;

}  // namespace

LoadProgressWindow::LoadProgressWindow(const QString& title, const QString& fileName, std::chrono::milliseconds delay)
    : title_(title), fileName_(fileName), delay_(delay) {
  sinceStart_.start();
}

LoadProgressWindow::~LoadProgressWindow() {
  if (window_) QCoreApplication::instance()->removeEventFilter(this);
}

void LoadProgressWindow::open() {
  window_ = std::make_unique<QProgressDialog>();
  window_->setWindowTitle(title_);
  // A file's name is shown as it is, never read as markup.
  auto* label = new QLabel(window_.get());
  label->setTextFormat(Qt::PlainText);
  label->setText(QStringLiteral("Loading ") + QDir::toNativeSeparators(fileName_));
  window_->setLabel(label);
  window_->setCancelButtonText(QStringLiteral("Cancel"));
  window_->setRange(0, kSteps);
  window_->setMinimumDuration(0);
  window_->setAutoClose(false);
  window_->setAutoReset(false);
  window_->setWindowModality(Qt::ApplicationModal);
  // The button, Escape and closing the window all cancel.
  connect(window_.get(), &QProgressDialog::canceled, this, [this] { cancelled_ = true; });
  QCoreApplication::instance()->installEventFilter(this);
  window_->show();
}

void LoadProgressWindow::report(double done) {
  if (!window_) {
    if (std::chrono::milliseconds(sinceStart_.elapsed()) < delay_) return;
    open();
  }
  window_->setValue(static_cast<int>(std::lround(std::clamp(done, 0.0, 1.0) * kSteps)));
  QCoreApplication::processEvents();
  if (cancelled_) throw Cancelled{};
}

// Besides this window, a box shown over it takes input: a failure told while the load runs, which
// the user closes before the load goes on.
bool LoadProgressWindow::takesInput(const QObject* receiver) const {
  const QWidget* over = QApplication::activeModalWidget();
  for (const QObject* object = receiver; object != nullptr; object = object->parent()) {
    if (object == window_.get() || object == window_->windowHandle()) return true;
    if (over != nullptr && (object == over || object == over->windowHandle())) return true;
  }
  return false;
}

// Closing the main window would end the program under the load: it waits too.
bool LoadProgressWindow::eventFilter(QObject* receiver, QEvent* event) {
  if ((!isUserInput(event->type()) && event->type() != QEvent::Close) || takesInput(receiver)) return false;
  event->ignore();
  return true;
}

}  // namespace quorvane::ui
