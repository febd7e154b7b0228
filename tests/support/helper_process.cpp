/*
 * Drives a helper program through QProcess with blocking waits: starts it, reads its output by
 * lines and ends it.
 */
#include "helper_process.h"

#include <sys/prctl.h>

#include <QDeadlineTimer>
#include <csignal>

namespace quorvane::test {

QString startHelper(QProcess& process, const QString& program, const QStringList& arguments) {
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.setStandardErrorFile(QProcess::nullDevice());
  // Runs in the child before the program replaces it; the setting outlasts the exec.
  process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
  process.start(program, arguments);
  if (!process.waitForStarted(kHelperStartMs)) return QStringLiteral("cannot start ") + program;
  return {};
}

QString readLineOf(QProcess& process) {
  const QDeadlineTimer deadline(kHelperStartMs);
  while (!process.canReadLine()) {
    // A line may come in parts, so each wait gets only what is left of the one deadline.
    if (deadline.hasExpired() || !process.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) return {};
  }
  return QString::fromLocal8Bit(process.readLine()).trimmed();
}

void endHelper(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(5000)) {
    process.kill();
    process.waitForFinished();
  }
}

}  // namespace quorvane::test
