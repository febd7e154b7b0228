#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "atspi_session.h"

namespace quorvane::test {

// A screen reader on a desktop of the test's own: Orca, from the system's packages, started in
// the session's D-Bus session and accessibility bus with a home, settings and runtime folder of
// its own, speaking through speech-dispatcher's dummy module, which plays nothing; what it says is
// read from its debug log. Orca ends with the object.
class OrcaSession {
 public:
  explicit OrcaSession(AtspiSession& session);
  ~OrcaSession();
  OrcaSession(const OrcaSession&) = delete;
  OrcaSession& operator=(const OrcaSession&) = delete;

  // Empty when Orca runs; else why it could not start.
  QString failure() const { return failure_; }

  // What Orca has said so far, one utterance a line, oldest first.
  QStringList spoken() const;
  // Waits until Orca has said `utterance` since the `since`-th utterance; the utterances after
  // `since` up to the moment it did, or all after it when it did not in time.
  QStringList waitToSay(const QString& utterance, qsizetype since, int waitMs = 20000) const;
  // Waits until Orca has handled every event of the programs it has queued; false when it has not
  // in time. Orca judges an event by the last key it has taken, and takes a key before the events
  // still queued: a key pressed while it is busy would be taken for the cause of earlier events.
  bool waitUntilIdle(int waitMs = 20000) const;
  // Keeps Orca's home, with its debug log, once Orca has ended; the log's path.
  QString keepLog();

 private:
  QString logPath() const;
  // Reads the lines Orca has added to its log since the last read.
  void readLog() const;

  QString failure_;
  QTemporaryDir home_;
  QProcess speechServer_;
  QProcess orca_;
  // What has been read of the log: up to which byte, whether Orca has started taking events, the
  // utterances, and how many events Orca has queued and how many it has handled or dropped.
  mutable qint64 logRead_ = 0;
  mutable bool listening_ = false;
  mutable QStringList said_;
  mutable qsizetype eventsQueued_ = 0;
  mutable qsizetype eventsDone_ = 0;
};

}  // namespace quorvane::test
