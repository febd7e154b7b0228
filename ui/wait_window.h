#pragma once

#include <QElapsedTimer>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

class QProgressDialog;

namespace quorvane::ui {

// A wait that the user is shown: a wait that lasts past `delay` shows a window saying what the
// program waits for, until the wait ends.
class WaitWindow {
 public:
  static constexpr std::chrono::milliseconds kDelay{500};

  WaitWindow(const QString& title, const QString& text, std::chrono::milliseconds delay = kDelay);
  ~WaitWindow();
  WaitWindow(const WaitWindow&) = delete;
  WaitWindow& operator=(const WaitWindow&) = delete;

  // Returns once `over` is true, asking it every few milliseconds. Meanwhile the window system
  // paints and delivers what is not the user's input, a window's close among it; input waits for
  // after.
  void waitUntil(const std::function<bool()>& over);

 private:
  QString title_;
  QString text_;
  std::chrono::milliseconds delay_;
  QElapsedTimer sinceStart_;
  std::unique_ptr<QProgressDialog> window_;
};

}  // namespace quorvane::ui
