#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace quorvane::test {

// How long a test waits for a helper program (an X server, a bus) to start or to tell something.
inline constexpr int kHelperStartMs = 20000;

// Starts `program` as a helper of the test, in the environment `process` has been given: its
// error output discarded, and ended with SIGTERM should the test die, so that nothing is left
// running behind it. Empty when it started; else why not.
QString startHelper(QProcess& process, const QString& program, const QStringList& arguments);

// The next line the helper writes, trimmed; empty when none comes in time. Needs no event loop.
QString readLineOf(QProcess& process);

// Ends the helper, killing it when it does not end in a few seconds.
void endHelper(QProcess& process);

}  // namespace quorvane::test
