/*
 * Works on the path's text alone; only the last extension goes, so "My.Tool.exe" gives "My.tool".
 */
#include "window/program_title.h"

#include <QFileInfo>

namespace quorvane {

QString programTitle(const QString& executablePath) {
  const QString name = QFileInfo(executablePath).completeBaseName();
  if (name.isEmpty()) return name;
  return name.left(1) + name.mid(1).toLower();
}

}  // namespace quorvane
