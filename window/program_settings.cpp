#include "window/program_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace quorvane {

namespace {

const QString kLastListFolder = QStringLiteral("lastListFolder");

QSettings ownSettings() {
  return QSettings(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                       QStringLiteral("/quorvane/quorvane.conf"),
                   QSettings::IniFormat);
}

}  // namespace

QString ProgramSettings::lastListFolder() const { return ownSettings().value(kLastListFolder).toString(); }

// Written only when it changes, not at every reload.
void ProgramSettings::setLastListFolder(const QString& folder) {
  QSettings settings = ownSettings();
  if (settings.value(kLastListFolder).toString() != folder) settings.setValue(kLastListFolder, folder);
}

// The toolkit's dialogs open their settings by organisation name in the native format; a folder
// below a device file can hold no file, so nothing is read from there or written.
void ProgramSettings::keepToolkitSettingsUnwritten() {
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
}

QString initialDialogFolder(const QString& programFolder, const QString& lastListFolder) {
  if (!QDir(programFolder).entryList({QStringLiteral("*.txt")}, QDir::Files).isEmpty()) return programFolder;
  if (!lastListFolder.isEmpty() && QFileInfo(lastListFolder).isDir()) return lastListFolder;
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

}  // namespace quorvane
