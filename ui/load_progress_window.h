#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

class QProgressDialog;

namespace quorvane::ui {

// A window that tells how far the load of a file has come, for a load that takes long enough to
// be noticed: it appears at the first report after `delay` has passed, and goes when this ends.
// Its Cancel button, Escape, or closing it cancels the load. While it shows, no other window of
// the program takes input, but for a box shown over it.
class LoadProgressWindow : public QObject {
 public:
  static constexpr std::chrono::milliseconds kDelay{500};

  // Thrown by report() once the user has cancelled the load.
  struct Cancelled {};

  LoadProgressWindow(const QString& title, const QString& fileName, std::chrono::milliseconds delay = kDelay);
  ~LoadProgressWindow() override;
  LoadProgressWindow(const LoadProgressWindow&) = delete;
  LoadProgressWindow& operator=(const LoadProgressWindow&) = delete;

  // How much of the load is done, from 0 to 1. Paints the window and handles what reaches it;
  // throws Cancelled when the user has cancelled.
  void report(double done);

 protected:
  // Keeps input from every window but this one while it shows.
  bool eventFilter(QObject* receiver, QEvent* event) override;

 private:
  void open();
  bool takesInput(const QObject* receiver) const;

  QString title_;
  QString fileName_;
  std::chrono::milliseconds delay_;
  QElapsedTimer sinceStart_;
  std::unique_ptr<QProgressDialog> window_;
  bool cancelled_ = false;
};

}  // namespace quorvane::ui
