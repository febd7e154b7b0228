#include "ui/load_progress_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressDialog>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace quorvane::ui {
namespace {

constexpr int kSteps = 1000;

// The keys the window acts on itself: they cancel it, or move between its parts.
bool isForTheWindow(const QKeyEvent& key) {
  switch (key.key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return true;
    default:
      return false;
  }
}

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
  // The button, Escape and closing the window all cancel.
  connect(window_.get(), &QProgressDialog::canceled, this, &LoadProgressWindow::cancel);
  QCoreApplication::instance()->installEventFilter(this);
  window_->show();
}

// The window goes at once; the dialog it belongs to would show itself again at the next value.
void LoadProgressWindow::cancel() {
  cancelled_ = true;
  QCoreApplication::instance()->removeEventFilter(this);
  window_->hide();
  window_.release()->deleteLater();
}

void LoadProgressWindow::report(double done) {
  if (cancelled_) return;
  if (!window_) {
    if (std::chrono::milliseconds(sinceStart_.elapsed()) < delay_) return;
    open();
  }
  window_->setValue(static_cast<int>(std::lround(std::clamp(done, 0.0, 1.0) * kSteps)));
}

std::vector<std::unique_ptr<QEvent>> LoadProgressWindow::takeTyped() {
  // Keys typed since the last report wait for the window, which goes with this.
  if (window_) QCoreApplication::processEvents();
  if (window_ && window_->windowHandle() != nullptr) QCoreApplication::sendPostedEvents(window_->windowHandle());
  return std::move(typed_);
}

bool LoadProgressWindow::isInWindow(const QObject* receiver) const {
  for (const QObject* object = receiver; object != nullptr; object = object->parent()) {
    if (object == window_.get() || object == window_->windowHandle()) return true;
  }
  return false;
}

bool LoadProgressWindow::eventFilter(QObject* receiver, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::InputMethod) return false;
  if (!isInWindow(receiver)) return false;
  if (type != QEvent::InputMethod && isForTheWindow(static_cast<const QKeyEvent&>(*event))) return false;
  // Kept where it first reaches the window, so that it does not go on to the widget with focus.
  typed_.push_back(std::unique_ptr<QEvent>(event->clone()));
  event->accept();
  return true;
}

}  // namespace quorvane::ui
