#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <vector>

class QProgressDialog;

namespace quorvane::ui {

// A window that tells how far the load of a file at start has come, before the main window
// shows, for a load that takes long enough to be noticed: it appears at the first report after
// `delay` has passed, and goes when this ends or the load is cancelled, never to come back. Its
// Cancel button, Escape, Enter or closing it cancels the load. What else is typed into it is kept
// for the main window, whose name edit the typing is meant for.
class LoadProgressWindow : public QObject {
 public:
  static constexpr std::chrono::milliseconds kDelay{500};

  LoadProgressWindow(const QString& title, const QString& fileName, std::chrono::milliseconds delay = kDelay);
  ~LoadProgressWindow() override;
  LoadProgressWindow(const LoadProgressWindow&) = delete;
  LoadProgressWindow& operator=(const LoadProgressWindow&) = delete;

  // How much of the load is done, from 0 to 1.
  void report(double done);
  bool cancelled() const { return cancelled_; }
  bool isOpen() const { return window_ != nullptr; }
  // The keys typed into the window that were not for it, in the order typed, those that have not
  // reached it yet among them.
  std::vector<std::unique_ptr<QEvent>> takeTyped();

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override;

 private:
  void open();
  void cancel();
  bool isInWindow(const QObject* receiver) const;

  QString title_;
  QString fileName_;
  std::chrono::milliseconds delay_;
  QElapsedTimer sinceStart_;
  std::unique_ptr<QProgressDialog> window_;
  bool cancelled_ = false;
  std::vector<std::unique_ptr<QEvent>> typed_;
};

}  // namespace quorvane::ui
