#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QProgressDialog;

namespace quorvane::ui {

// A wait that the user is shown: a wait that lasts past `delay` shows a window saying what the
// program waits for, until the wait ends.
class WaitWindow : public QObject {
 public:
  // How often a wait asks whether it is over.
  static constexpr std::chrono::milliseconds kPoll{10};

  WaitWindow(const QString& title, const QString& text, std::chrono::milliseconds delay);
  ~WaitWindow() override;
  WaitWindow(const WaitWindow&) = delete;
  WaitWindow& operator=(const WaitWindow&) = delete;

  // Returns once `over` is true, asking it every few milliseconds. Meanwhile the windows are
  // painted and may be closed; what the user types is held and handed on once the wait is over,
  // and other input is dropped.
  void waitUntil(const std::function<bool()>& over);

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override;

 private:
  QString title_;
  QString text_;
  std::chrono::milliseconds delay_;
  QElapsedTimer sinceStart_;
  std::unique_ptr<QProgressDialog> window_;
  std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> typed_;
};

}  // namespace quorvane::ui
