#include "ui/open_file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace quorvane::ui {

namespace {

// A name without an extension means the file with the default one when that file exists; failing
// that, what exists under the name as typed; failing both, the name with the extension, which the
// load then reports as missing.
QString withDefaultSuffix(const QString& path, const QString& suffix) {
  if (suffix.isEmpty() || QFileInfo(path).fileName().contains(u'.')) return path;
  const QString suffixed = path + u'.' + suffix;
  if (!QFileInfo::exists(suffixed) && QFileInfo::exists(path)) return path;
  return suffixed;
}

}  // namespace

std::optional<QString> QtOpenFileDialog::choose(const OpenFileSettings& settings) {
  QFileDialog dialog(nullptr, settings.title, settings.initialFolder, settings.filter);
  dialog.setObjectName("OpenDialog1");
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog, kind_ == Kind::Widgets);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return withDefaultSuffix(dialog.selectedFiles().constFirst(), settings.defaultSuffix);
}

}  // namespace quorvane::ui
