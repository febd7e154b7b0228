#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;
class QToolButton;

namespace quorvane::ui {

// Shows, over the right end of the status line, that a newer list is coming: the name of its
// file, how far its load has come, and a button that cancels it. It is no window of its own and
// takes no input from the window around it, which goes on as before.
class LoadIndicator : public QWidget {
  Q_OBJECT

 public:
  // Over `statusLine`, a child of the same window, whose place it follows. `fileName` is the
  // file's full path.
  LoadIndicator(const QString& fileName, QWidget* statusLine);

  // How much of the load is done, from 0 to 1.
  void showProgress(double done);
  // That the load goes on without a measure of how far it has come.
  void showBusy();

 signals:
  void cancelClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void followStatusLine();

  QWidget* statusLine_;
  QLabel* caption_;
  QProgressBar* bar_;
  QToolButton* cancel_;
};

}  // namespace quorvane::ui
