// The program under a limit on the user's processes (ulimit -u, prlimit --nproc), which counts
// threads too. Each run is the program's copy, in a folder of the test's own, run as a user id that
// no other process has, on an X server of its own and a session bus open to that user, with a spell
// list large enough that its load and its orders are split over every thread the program has. It
// either works (its window shows, two searches, one in each order, and the open-file dialog all
// run, and the window manager's close message ends it with exit code 0) or says on its error
// output why it cannot start and ends with exit code 1. It never hangs: a run that does neither in
// time is ended and fails.
//
// A first run with room to spare counts the threads the program really starts; the limit that
// leaves room for just those must let it work, and one less must make it say why.

#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <csignal>
#include <map>
#include <optional>
#include <thread>

#include "child_process.h"
#include "session_bus.h"
#include "thread_census.h"
#include "window_test_main.h"
#include "x_server.h"
#include "x_windows.h"

namespace {

using quorvane::test::XWindows;

// Long enough for a loaded machine and the sanitizers' build.
constexpr int kWaitMs = 60'000;
const QString kProgramName = QStringLiteral("quorvane");
const QString kWindowTitle = QStringLiteral("Quorvane");
const QString kDialogTitle = QStringLiteral("Select the spell list");
const QString kPooledThread = QStringLiteral("Thread (pooled)");
// The threads the program starts to see whether it has room for all it needs; they end before
// any other starts.
const QString kRoomCheckThread = QStringLiteral("room check");
const std::string kLoadThread = "load";
const QString kWhyPrefix = QStringLiteral("Quorvane cannot start: it needs ");

// A session bus that any user may connect to, since the program runs as a user of its own while
// the bus runs as the test's.
constexpr char kBusForEveryUser[] =
    "<busconfig>\n"
    "  <type>session</type>\n"
    "  <listen>unix:tmpdir=/tmp</listen>\n"
    "  <auth>EXTERNAL</auth>\n"
    "  <policy context=\"default\">\n"
    "    <allow user=\"*\"/>\n"
    "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
    "    <allow eavesdrop=\"true\"/>\n"
    "    <allow own=\"*\"/>\n"
    "  </policy>\n"
    "</busconfig>\n";

// A list of at least `bytes`, of names with and without the letter searched for; saved again, the
// same lines with other points.
QByteArray spellList(std::size_t bytes, bool savedAgain = false) {
  static constexpr const char* kNames[] = {"Fireball", "Ice Wall", "Blink", "Mind Shield", "Echo", "Storm Bolt"};
  QByteArray list;
  list.reserve(static_cast<qsizetype>(bytes) + 64);
  for (int line = 0; static_cast<std::size_t>(list.size()) < bytes; ++line) {
    list += kNames[line % 6];
    list +=
        ' ' + QByteArray::number(line) + ',' + QByteArray::number((line + (savedAgain ? 1 : 0)) % 300) + ",ElFi Co\n";
  }
  return list;
}

// How a run ended.
struct Outcome {
  bool worked = false;  // the window showed and did all it was asked
  QString told;         // what it wrote on its error output
  QString failure;      // what went wrong, for the test's message; empty when nothing did
};

// Waits until `condition` holds, running no events.
template <typename Condition>
bool waitUntil(Condition condition, int ms = kWaitMs) {
  const QDeadlineTimer deadline(ms);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace

class ThreadLimitsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (::geteuid() != 0) QSKIP("only as root can the test run the program as a user of its own");
    QVERIFY(folder_.isValid());
    user_ = quorvane::test::unusedUserId();
    const QString program = folder_.filePath(kProgramName);
    QVERIFY(QFile::copy(QStringLiteral(QUORVANE_BINARY), program));
    QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOther | QFile::ReadOther));
    for (const QString& made : {QStringLiteral("home"), QStringLiteral("runtime")})
      QVERIFY(QDir(folder_.path()).mkdir(made));
    for (const QString& owned :
         {folder_.path(), folder_.filePath(QStringLiteral("home")), folder_.filePath(QStringLiteral("runtime"))}) {
      QVERIFY(::chown(qPrintable(owned), user_, user_) == 0);
    }
    QFile configuration(folder_.filePath(QStringLiteral("bus.conf")));
    QVERIFY(configuration.open(QIODevice::WriteOnly) && configuration.write(kBusForEveryUser) > 0);
    configuration.close();
    bus_.emplace(QProcessEnvironment::systemEnvironment(), configuration.fileName());
    QVERIFY2(bus_->failure().isEmpty(), qPrintable(bus_->failure()));
  }

  void withRoomToSpareItWorksAndCountsItsThreads() {
    const std::optional<Seen> seen = threadsSeenAtMost({});
    QVERIFY(seen);
    threadsNeeded_ = seen->needed;
  }

  // Under a mask of two cores each pool of the core starts a thread beside its caller, the searches'
  // two, and the check at start counts those.
  void underACpuMaskItNeedsTheThreadsOfItsCores() {
    if (QThreadPool::globalInstance()->maxThreadCount() < 3) QSKIP("a mask of two cores is no narrower");
    constexpr std::size_t kCores = 2;
    const std::optional<Seen> seen = threadsSeenAtMost(kCores);
    QVERIFY(seen);
    for (const auto& [kind, most] :
         {std::pair{"search", 2 * (kCores - 1)}, {"load", kCores - 1}, {"sort", kCores - 1}}) {
      const auto found = seen->mostOfEach.find(kind);
      QVERIFY2(found != seen->mostOfEach.end() && found->second == most,
               qPrintable(
                   QStringLiteral("%1 %2 threads").arg(found == seen->mostOfEach.end() ? 0 : found->second).arg(kind)));
    }
    const std::optional<std::size_t> needed = seen->needed;
    std::optional<quorvane::test::ThreadCensus> census;
    const Outcome outcome = run(*needed - 1, census, kCores);
    QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
    QVERIFY2(!outcome.worked, "it started where it has not room for every thread it may need");
    QVERIFY2(outcome.told.startsWith(kWhyPrefix + QString::number(*needed - 1) + u' '), qPrintable(outcome.told));
  }

  void underAnyLimitItWorksOrSaysWhy_data() {
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("mustWork");  // 1 must work, 0 must say why, -1 either
    for (const int limit : {2, 4, 6, 10, 20}) QTest::addRow("%d processes", limit) << limit << -1;
    if (threadsNeeded_ == 0) return;
    const int needed = static_cast<int>(threadsNeeded_);
    QTest::addRow("room for all it starts, %d", needed) << needed << 1;
    QTest::addRow("one short of all it starts, %d", needed - 1) << needed - 1 << 0;
  }
  void underAnyLimitItWorksOrSaysWhy() {
    QFETCH(int, limit);
    QFETCH(int, mustWork);
    std::optional<quorvane::test::ThreadCensus> census;
    const Outcome outcome = run(static_cast<std::size_t>(limit), census);
    QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
    if (outcome.worked) {
      QVERIFY2(mustWork != 0, "it started where it has not room for every thread it may need");
      return;
    }
    QVERIFY2(mustWork != 1, qPrintable(outcome.told));
    QVERIFY2(outcome.told.startsWith(kWhyPrefix), qPrintable(outcome.told));
    if (mustWork == 0) {
      // Besides its first thread, all that it was seen to need.
      QVERIFY2(outcome.told.startsWith(kWhyPrefix + QString::number(threadsNeeded_ - 1) + u' '),
               qPrintable(outcome.told));
    }
  }

  void cleanupTestCase() { bus_.reset(); }

 private:
  // Runs the program with room to spare, on `cores` cores of the test's CPU mask or on all of it,
  // and counts what it needs at once: each kind of thread it was seen to start, at its most, and the
  // toolkit's pool full (a thread a core), since what paints on it waits for all its threads. They
  // are counted from the moment the list starts loading: before, the orders of the empty lists the
  // window starts with start threads, for a moment, and never beside the load's. Nothing where the
  // run failed.
  struct Seen {
    std::map<std::string, std::size_t> mostOfEach;
    std::size_t needed = 0;
  };
  std::optional<Seen> threadsSeenAtMost(std::optional<std::size_t> cores) {
    std::optional<quorvane::test::ThreadCensus> census;
    // As much room as the test itself may give.
    rlimit most{};
    if (::getrlimit(RLIMIT_NPROC, &most) != 0) return std::nullopt;
    const Outcome outcome = run(most.rlim_max, census, cores);
    if (!outcome.failure.isEmpty() || !outcome.worked) {
      qWarning("%s", qPrintable(outcome.failure.isEmpty() ? outcome.told : outcome.failure));
      return std::nullopt;
    }
    Seen seen{census->mostAtOnce(kLoadThread),
              cores ? *cores : static_cast<std::size_t>(QThreadPool::globalInstance()->maxThreadCount())};
    QStringList told;
    for (const auto& [name, most] : seen.mostOfEach) {
      told << QStringLiteral("%1 %2").arg(most).arg(QString::fromStdString(name));
      if (const QString kind = QString::fromStdString(name); kind != kPooledThread && kind != kRoomCheckThread)
        seen.needed += most;
    }
    qInfo("threads seen at most at once: %s", qPrintable(told.join(QStringLiteral(", "))));
    return seen;
  }

  // Runs the program under the limit on its user's processes and uses it as a user would, counting
  // its threads meanwhile.
  // On `cores` cores of the test's CPU mask, where given.
  Outcome run(std::size_t limit, std::optional<quorvane::test::ThreadCensus>& census,
              std::optional<std::size_t> cores = std::nullopt) {
    const quorvane::test::XServer server;
    if (!server.failure().isEmpty()) return {false, {}, server.failure()};
    if (const QString failed = writeList(false); !failed.isEmpty()) return {false, {}, failed};
    QProcess program;
    QProcessEnvironment environment;
    environment.insert("PATH", qEnvironmentVariable("PATH"));
    environment.insert("DISPLAY", server.display());
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", bus_->address());
    environment.insert("HOME", folder_.filePath(QStringLiteral("home")));
    environment.insert("XDG_RUNTIME_DIR", folder_.filePath(QStringLiteral("runtime")));
    // LeakSanitizer's check at the end starts a thread of its own, which the limit may refuse.
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    program.setProcessEnvironment(environment);
    const unsigned user = user_;
    std::optional<cpu_set_t> mask;
    if (cores) mask = firstCores(*cores);
    program.setChildProcessModifier([user, limit, mask] {
      if (mask && ::sched_setaffinity(0, sizeof *mask, &*mask) != 0) ::_exit(126);
      // Set while root, who may raise it.
      const rlimit processes{limit, limit};
      if (::setrlimit(RLIMIT_NPROC, &processes) != 0) ::_exit(126);
      if (!quorvane::test::becomeUser(user).empty()) ::_exit(126);
      // After the change of user, which clears it: the program ends should the test die.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    program.start(folder_.filePath(kProgramName), {folder_.filePath(QStringLiteral("list.txt"))});
    if (!program.waitForStarted(kWaitMs)) return {false, {}, QStringLiteral("the program did not start")};
    census.emplace(static_cast<pid_t>(program.processId()));

    Outcome outcome = useAsAUser(program, server.display());
    census->stop();
    if (program.state() != QProcess::NotRunning) {
      program.kill();
      program.waitForFinished();
    }
    outcome.told = QString::fromLocal8Bit(program.readAllStandardError()).trimmed();
    return outcome;
  }

  // The first `count` cores of the test's CPU mask.
  static cpu_set_t firstCores(std::size_t count) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ::sched_getaffinity(0, sizeof allowed, &allowed);
    cpu_set_t first;
    CPU_ZERO(&first);
    for (int core = 0; core < CPU_SETSIZE && static_cast<std::size_t>(CPU_COUNT(&first)) < count; ++core)
      if (CPU_ISSET(core, &allowed)) CPU_SET(core, &first);
    return first;
  }

  // Waits for the window, then searches, switches to points order and searches again, saves the
  // list again, opens the dialog and closes it, and closes the window; or sees the program end
  // without a window.
  Outcome useAsAUser(QProcess& program, const QString& display) {
    const XWindows windows(display);
    if (!windows.failure().isEmpty()) return {false, {}, windows.failure()};
    std::optional<XWindows::Window> window;
    if (!waitUntil([&] {
          window = windows.shownWindowTitled(kWindowTitle);
          return window || program.waitForFinished(0);
        })) {
      return {false, {}, QStringLiteral("after %1 s neither the window nor a reason").arg(kWaitMs / 1000)};
    }
    if (!window) {
      if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 1) {
        return {false, {}, QStringLiteral("it ended with code %1 and no window").arg(program.exitCode())};
      }
      return {};
    }
    if (!waitUntil([&] { return windows.focus(*window); })) return {false, {}, QStringLiteral("no keyboard focus")};
    // The focus starts in the name edit; Start Search takes it, and two steps back from there is
    // the sort group's chosen item.
    if (const QString failed = xdotool(display, {"type", "a"}); !failed.isEmpty()) return {false, {}, failed};
    for (const QStringList& keys : {QStringList{"alt+s"}, QStringList{"shift+Tab", "shift+Tab", "Down", "alt+s"}}) {
      if (const QString failed =
              changesTheHits(windows, *window, [&] { return xdotool(display, QStringList{"key"} + keys); });
          !failed.isEmpty()) {
        return {false, {}, failed};
      }
    }
    // The list saved again, as editors save it, is loaded beside the window and takes the old
    // one's place, which is then let go of.
    if (const QString failed = changesTheHits(windows, *window, [&] { return writeList(true); }); !failed.isEmpty()) {
      return {false, {}, failed};
    }
    if (const QString failed = xdotool(display, {"key", "ctrl+o"}); !failed.isEmpty()) return {false, {}, failed};
    std::optional<XWindows::Window> dialog;
    if (!waitUntil([&] { return (dialog = windows.shownWindowTitled(kDialogTitle)).has_value(); })) {
      return {false, {}, QStringLiteral("Ctrl+O showed no dialog")};
    }
    windows.askToClose(*dialog);
    if (!waitUntil([&] { return !windows.shownWindowTitled(kDialogTitle); })) {
      return {false, {}, QStringLiteral("the dialog stayed")};
    }
    windows.askToClose(*window);
    if (!program.waitForFinished(kWaitMs)) return {false, {}, QStringLiteral("the window closed, the program went on")};
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0) {
      return {false, {}, QStringLiteral("closing the window ended it with code %1").arg(program.exitCode())};
    }
    return {true, {}, {}};
  }

  // Does what `act` does, which says what failed, and waits for the lower part of the window, the
  // hits and the status line, to change.
  template <typename Act>
  QString changesTheHits(const XWindows& windows, XWindows::Window window, Act act) {
    const QRect area = windows.area(window);
    const QRect hits(0, area.height() / 2, area.width(), area.height() / 2);
    const QByteArray before = windows.pixels(window, hits);
    if (const QString failed = act(); !failed.isEmpty()) return failed;
    if (!waitUntil([&] { return windows.pixels(window, hits) != before; })) return QStringLiteral("no hit changed");
    return {};
  }

  // Writes the list beside itself and renames it over the old one, as editors save: as it is at
  // the start of a run, or saved again. Says what failed.
  QString writeList(bool savedAgain) {
    const QString path = folder_.filePath(QStringLiteral("list.txt"));
    const QString written = path + QStringLiteral(".new");
    // A piece of a megabyte or more for each thread of the load.
    const QByteArray bytes = spellList((std::thread::hardware_concurrency() + 1) * std::size_t{1 << 20}, savedAgain);
    QFile file(written);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
      return QStringLiteral("cannot write the list");
    file.close();
    if (::chown(qPrintable(written), user_, user_) != 0 || ::rename(qPrintable(written), qPrintable(path)) != 0) {
      return QStringLiteral("cannot save the list");
    }
    return {};
  }

  // Plays keys into the window that has the focus, each pressed and released (XTEST).
  static QString xdotool(const QString& display, const QStringList& arguments) {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display);
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), QStringList{arguments.front(), "--delay", "50"} + arguments.mid(1));
    if (!tool.waitForFinished(kWaitMs)) {
      tool.kill();
      tool.waitForFinished();
      return QStringLiteral("xdotool did not end");
    }
    if (tool.exitCode() != 0)
      return QStringLiteral("xdotool failed: ") + QString::fromLocal8Bit(tool.readAllStandardError());
    return {};
  }

  QTemporaryDir folder_;
  unsigned user_ = 0;
  std::optional<quorvane::test::SessionBus> bus_;
  std::size_t threadsNeeded_ = 0;
};

QUORVANE_WINDOW_TEST_MAIN(ThreadLimitsTest)
#include "thread_limits_test.moc"
