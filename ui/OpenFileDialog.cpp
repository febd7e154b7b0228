/*
 * Runs a modal file dialog and returns the first chosen path, or nothing when it is cancelled.
 */
#include "ui/OpenFileDialog.h"

#include <QFileDialog>

namespace quorvane::ui {

std::optional<QString> QtOpenFileDialog::choose(const OpenFileSettings& settings) {
  QFileDialog dialog(nullptr, settings.title, settings.initialFolder, settings.filter);
  dialog.setObjectName("OpenDialog1");
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // AnyFile also accepts a name that does not exist, so callers must handle a missing file.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(settings.defaultSuffix);
  dialog.setOption(QFileDialog::DontUseNativeDialog, kind_ == Kind::Widgets);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

}  // namespace quorvane::ui
