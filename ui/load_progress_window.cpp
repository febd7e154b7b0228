#include "ui/load_progress_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QProgressDialog>
#include <algorithm>
#include <cmath>

namespace quorvane::ui {
namespace {

constexpr int kSteps = 1000;

}  // namespace

LoadProgressWindow::LoadProgressWindow(const QString& title, const QString& fileName, std::chrono::milliseconds delay)
    : title_(title), fileName_(fileName), delay_(delay) {
  sinceStart_.start();
}

LoadProgressWindow::~LoadProgressWindow() = default;

void LoadProgressWindow::report(double done) {
  if (!window_) {
    if (std::chrono::milliseconds(sinceStart_.elapsed()) < delay_) return;
    window_ = std::make_unique<QProgressDialog>();
    window_->setWindowTitle(title_);
    // A file's name is shown as it is, never read as markup.
    auto* label = new QLabel(window_.get());
    label->setTextFormat(Qt::PlainText);
    label->setText(QStringLiteral("Loading ") + QDir::toNativeSeparators(fileName_));
    window_->setLabel(label);
    window_->setCancelButton(nullptr);
    window_->setRange(0, kSteps);
    window_->setMinimumDuration(0);
    window_->setAutoClose(false);
    window_->setAutoReset(false);
    window_->show();
  }
  window_->setValue(static_cast<int>(std::lround(std::clamp(done, 0.0, 1.0) * kSteps)));
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace quorvane::ui
