/*
 * Starts an Xvfb and makes a display name of the number it prints, "12" becoming ":12"; a step
 * that fails leaves its reason in failure_ and display_ empty.
 */
#include "x_server.h"

#include <QStandardPaths>

#include "helper_process.h"

namespace quorvane::test {

XServer::XServer() {
  if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
    failure_ = QStringLiteral("Xvfb is not installed (scripts/install-deps installs it)");
    return;
  }
  // -displayfd: the server picks a free display and writes its number there.
  failure_ =
      startHelper(process_, QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                   QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
  if (!failure_.isEmpty()) return;
  // The server writes the number once it takes connections, so this also waits until it is ready.
  const QString number = readLineOf(process_);
  if (number.isEmpty()) {
    failure_ = QStringLiteral("Xvfb named no display");
    return;
  }
  display_ = u':' + number;
}

XServer::~XServer() { endHelper(process_); }

}  // namespace quorvane::test
