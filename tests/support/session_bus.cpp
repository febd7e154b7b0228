/*
 * Starts a dbus-daemon as a helper process and keeps either its address or the reason there is
 * none; the destructor ends it.
 */
#include "session_bus.h"

#include <QStandardPaths>

#include "helper_process.h"

namespace quorvane::test {

SessionBus::SessionBus(const QProcessEnvironment& environment, const QString& configurationFile) {
  if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
    failure_ = QStringLiteral("dbus-daemon is not installed (scripts/install-deps installs it)");
    return;
  }
  process_.setProcessEnvironment(environment);
  const QString configuration =
      configurationFile.isEmpty() ? QStringLiteral("--session") : QStringLiteral("--config-file=") + configurationFile;
  // Without a fork the daemon stays the process that process_ holds, so endHelper can end it;
  // descriptor 1 sends the address to the output that readLineOf reads.
  failure_ = startHelper(process_, QStringLiteral("dbus-daemon"),
                         {configuration, QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
  if (!failure_.isEmpty()) return;
  address_ = readLineOf(process_);
  if (address_.isEmpty()) failure_ = QStringLiteral("dbus-daemon gave no address");
}

SessionBus::~SessionBus() { endHelper(process_); }

}  // namespace quorvane::test
