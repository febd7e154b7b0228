#include "orca_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include "helper_process.h"

namespace quorvane::test {

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

// Starts Orca as its own command does, without its refusal to start while another Orca runs for
// the same user (another test's, or the user's own): each runs in a bus of its own. Its debug log
// is written a line at a time.
constexpr char kLauncher[] = R"(import sys
from orca import debug
debug.debugLevel = debug.LEVEL_ALL
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[1], 'w', buffering=1)
from orca import orca
manager = orca.getSettingsManager()
manager.activate(sys.argv[2], {})
sys.path.insert(0, manager.getPrefsDir())
sys.exit(orca.main())
)";

// speech-dispatcher with only its dummy module, whose sound goes to libao's null device.
constexpr char kSpeechSettings[] = R"(AudioOutputMethod "libao"
AddModule "dummy" "sd_dummy" "dummy.conf"
DefaultModule dummy
)";

bool writeFile(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

}  // namespace

OrcaSession::OrcaSession(AtspiSession& session) {
  if (!session.failure().isEmpty()) {
    failure_ = session.failure();
    return;
  }
  if (!QFileInfo::exists(kPython) ||
      QProcess::execute(kPython, {QStringLiteral("-c"), QStringLiteral("import orca.debug")}) != 0) {
    failure_ = QStringLiteral("Orca is not installed (scripts/install-deps installs it)");
    return;
  }
  if (!QFileInfo::exists(QStringLiteral("/usr/lib/speech-dispatcher-modules/sd_dummy"))) {
    failure_ = QStringLiteral("speech-dispatcher is not installed (scripts/install-deps installs it)");
    return;
  }
  const QString home = home_.path();
  if (!writeFile(home + QStringLiteral("/launch_orca.py"), kLauncher) ||
      !writeFile(home + QStringLiteral("/.config/speech-dispatcher/speechd.conf"), kSpeechSettings) ||
      !writeFile(home + QStringLiteral("/.config/speech-dispatcher/modules/dummy.conf"), {}) ||
      !writeFile(home + QStringLiteral("/.libao"), "default_driver=null\n")) {
    failure_ = QStringLiteral("cannot write Orca's settings in ") + home;
    return;
  }
  QProcessEnvironment environment = session.environment();
  environment.insert(QStringLiteral("HOME"), home);
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
  environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
  environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
  environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
  // The speech server of this session alone, in the foreground, in the session's runtime folder.
  speechServer_.setProcessEnvironment(environment);
  failure_ = startHelper(speechServer_, QStringLiteral("speech-dispatcher"),
                         {QStringLiteral("--run-single"), QStringLiteral("--timeout"), QStringLiteral("0")});
  if (!failure_.isEmpty()) return;
  orca_.setProcessEnvironment(environment);
  failure_ = startHelper(orca_, kPython,
                         {home + QStringLiteral("/launch_orca.py"), logPath(), home + QStringLiteral("/orca")});
  if (!failure_.isEmpty()) return;
  // Orca says it is on before it has set up its cache of the programs' states; an event that came
  // before then would leave a state there as it was, such as a window that has become active.
  const bool started = QTest::qWaitFor(
      [&] {
        readLog();
        return said_.contains(QStringLiteral("Screen reader on.")) && listening_;
      },
      kHelperStartMs);
  if (!started) failure_ = QStringLiteral("Orca did not start");
}

OrcaSession::~OrcaSession() {
  endHelper(orca_);
  endHelper(speechServer_);
}

QString OrcaSession::keepLog() {
  home_.setAutoRemove(false);
  return logPath();
}

QString OrcaSession::logPath() const { return home_.path() + QStringLiteral("/orca.log"); }

QStringList OrcaSession::spoken() const {
  readLog();
  return said_;
}

void OrcaSession::readLog() const {
  QFile log(logPath());
  if (!log.open(QIODevice::ReadOnly) || !log.seek(logRead_)) return;
  QByteArray added = log.readAll();
  // A line still being written is read once it is whole.
  added.truncate(added.lastIndexOf('\n') + 1);
  logRead_ += added.size();
  static const QRegularExpression utterance(QStringLiteral("SPEECH OUTPUT: '(.*)' ?\\{"));
  static const QRegularExpression pruned(QStringLiteral("EVENT MANAGER: (\\d+) events pruned"));
  for (const QByteArray& line : added.split('\n')) {
    if (line.contains("EVENT MANAGER: Queueing ")) {
      ++eventsQueued_;
    } else if (line.startsWith("^^^^^ PROCESS OBJECT EVENT ")) {
      ++eventsDone_;
    } else if (line.contains("events pruned")) {
      eventsDone_ += pruned.match(QString::fromUtf8(line)).captured(1).toLongLong();
    } else if (line.contains("ORCA: Starting registry")) {
      listening_ = true;
    } else if (line.contains("SPEECH OUTPUT: ")) {
      // A key's echo ends in a space; the rest is Orca's own.
      const QRegularExpressionMatch match = utterance.match(QString::fromUtf8(line));
      if (match.hasMatch()) said_ << match.captured(1).trimmed();
    }
  }
}

QStringList OrcaSession::waitToSay(const QString& utterance, qsizetype since, int waitMs) const {
  QStringList after;
  (void)QTest::qWaitFor(
      [&] {
        after = spoken().mid(since);
        return after.contains(utterance);
      },
      waitMs);
  const qsizetype at = after.indexOf(utterance);
  return at < 0 ? after : after.mid(0, at + 1);
}

bool OrcaSession::waitUntilIdle(int waitMs) const {
  return QTest::qWaitFor(
      [&] {
        readLog();
        return eventsDone_ >= eventsQueued_;
      },
      waitMs);
}

}  // namespace quorvane::test
