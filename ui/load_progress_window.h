#pragma once

#include <QElapsedTimer>
#include <QString>
#include <chrono>
#include <memory>

class QProgressDialog;

namespace quorvane::ui {

// A window that tells how far the load of a file has come, for a load that takes long enough to
// be noticed: it appears at the first report after `delay` has passed, and goes when this ends.
class LoadProgressWindow {
 public:
  static constexpr std::chrono::milliseconds kDelay{500};

  LoadProgressWindow(const QString& title, const QString& fileName, std::chrono::milliseconds delay = kDelay);
  ~LoadProgressWindow();
  LoadProgressWindow(const LoadProgressWindow&) = delete;
  LoadProgressWindow& operator=(const LoadProgressWindow&) = delete;

  // How much of the load is done, from 0 to 1. Paints the window, and lets the window system
  // deliver what it needs for that, but handles no input.
  void report(double done);

 private:
  QString title_;
  QString fileName_;
  std::chrono::milliseconds delay_;
  QElapsedTimer sinceStart_;
  std::unique_ptr<QProgressDialog> window_;
};

}  // namespace quorvane::ui
