#pragma once

#include <QString>

namespace quorvane {

// The program's title, from its executable file: the name without folder and extension, the
// first letter in capitals and every later one in lower case ("/usr/bin/quorvane" -> "Quorvane").
QString programTitle(const QString& executablePath);

}  // namespace quorvane
