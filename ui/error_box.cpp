#include "ui/error_box.h"

#include <QMessageBox>

namespace quorvane::ui {

void QtErrorBox::show(const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
  // The text holds file names and the system's words, which are never markup.
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace quorvane::ui
