/*
 * Brings up a dbus-daemon in steps, each of which may leave its reason in failure_ and end the
 * constructor early; the destructor still runs then, and endHelper returns at once when no process
 * is running.
 */
#include "session_bus.h"

#include <QStandardPaths>

#include "helper_process.h"

namespace quorvane::test {

SessionBus::SessionBus(const QProcessEnvironment& environment) {
  if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
    failure_ = QStringLiteral("dbus-daemon is not installed (scripts/install-deps installs it)");
    return;
  }
  process_.setProcessEnvironment(environment);
  // With --nofork the daemon stays the process QProcess started, the one endHelper ends.
  failure_ =
      startHelper(process_, QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
  if (!failure_.isEmpty()) return;
  address_ = readLineOf(process_);
  if (address_.isEmpty()) failure_ = QStringLiteral("dbus-daemon gave no address");
}

SessionBus::~SessionBus() { endHelper(process_); }

}  // namespace quorvane::test
