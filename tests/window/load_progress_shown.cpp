/*
 * Looks up the visible widgets that report a load's progress, and counts their show events through
 * an event filter on the whole application.
 */
#include "load_progress_shown.h"

#include <QApplication>
#include <QEvent>
#include <QProgressDialog>

#include "window/main.h"

namespace quorvane::test {

QProgressDialog* progressWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* progress = qobject_cast<QProgressDialog*>(widget);
    if (progress != nullptr && progress->isVisible()) return progress;
  }
  return nullptr;
}

QWidget* loadIndicator(const TSpellfm& window) {
  auto* indicator = window.findChild<QWidget*>(QStringLiteral("LoadIndicator"));
  // A hidden indicator gives null, just as a missing one does.
  return indicator != nullptr && indicator->isVisible() ? indicator : nullptr;
}

// Needs the QApplication to exist already, since qApp is null before that.
ProgressShown::ProgressShown() { qApp->installEventFilter(this); }

bool ProgressShown::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show &&
      (qobject_cast<QProgressDialog*>(watched) != nullptr || watched->objectName() == QStringLiteral("LoadIndicator")))
    ++count;
  // False passes the event on; true would keep it from its receiver.
  return false;
}

}  // namespace quorvane::test
