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

 private:
  QString failure_;
  QTemporaryDir home_;
  QProcess speechServer_;
  QProcess orca_;
};

}  // namespace quorvane::test
