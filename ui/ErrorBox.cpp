/*
 * Shows a critical message box that blocks the caller until the user closes it.
 */
#include "ui/ErrorBox.h"

#include <QMessageBox>

namespace quorvane::ui {

void QtErrorBox::show(const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace quorvane::ui
