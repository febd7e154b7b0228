#pragma once

#include <QString>

namespace quorvane {

// The program's title, from its executable file: the name without folder and extension, its
// first character as it stands and every later letter in lower case ("/opt/QUORVANE.EXE" ->
// "Quorvane", "/usr/bin/quorvane" -> "quorvane").
QString programTitle(const QString& executablePath);

}  // namespace quorvane
