#pragma once

#include <QObject>

class QEvent;
class QProgressDialog;
class QWidget;

namespace quorvane {
class TSpellfm;
}

namespace quorvane::test {

// The window that shows a load's progress at start, if one shows now.
QProgressDialog* progressWindow();

// The indicator in the status line's place that a list loads beside the window, if it shows now.
QWidget* loadIndicator(const TSpellfm& window);

// Counts what shows a load's progress, the window at start or the indicator beside the window,
// each time it shows from now on.
class ProgressShown : public QObject {
 public:
  ProgressShown();
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace quorvane::test
