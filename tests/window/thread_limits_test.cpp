// The program under a limit on the user's processes (ulimit -u, prlimit --nproc), which counts
// threads too: run as the user nobody on an X server and a session bus of the test's own, it either
// works (its open-file dialog shows, and Escape there ends it with exit code 0) or says on its error
// output why it cannot start and ends with exit code 1. It never hangs: a run that does neither in
// time is ended and fails.

#include <sys/resource.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "child_process.h"
#include "window/thread_room.h"
#include "window_test_main.h"

namespace {

constexpr int kStartSeconds = 30;

// The first line a process writes, within the time given.
QString firstLine(QProcess& process) {
  const QDeadlineTimer deadline(10'000);
  while (!process.canReadLine() && process.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
  }
  return QString::fromLocal8Bit(process.readLine()).trimmed();
}

// Runs the child as the user nobody, with at most `processes` processes and threads for it.
void asNobodyWithAtMost(QProcess& process, rlim_t processes) {
  process.setChildProcessModifier([processes] {
    if (!quorvane::test::becomeUnprivileged().empty()) ::_exit(126);
    const rlimit limit{processes, processes};
    if (processes != 0 && ::setrlimit(RLIMIT_NPROC, &limit) != 0) ::_exit(126);
  });
}

}  // namespace

class ThreadLimitsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (::geteuid() != 0) QSKIP("the limit counts every process of the user; only as root can the test run as nobody");
    QVERIFY(home_.isValid());
    QVERIFY(::chown(qPrintable(home_.path()), 65534, 65534) == 0);
    server_.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
    display_ = QLatin1Char(':') + firstLine(server_);
    QVERIFY2(display_.size() > 1, "the X server gave no display");
    asNobodyWithAtMost(bus_, 0);
    bus_.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    busAddress_ = firstLine(bus_);
    QVERIFY2(!busAddress_.isEmpty(), "the session bus gave no address");
  }

  void cleanupTestCase() {
    for (QProcess* process : {&bus_, &server_}) {
      process->kill();
      process->waitForFinished();
    }
  }

  void underAnyLimitTheProgramWorksOrSaysWhy_data() {
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("mustWork");
    for (const int limit : {2, 4, 6, 10, 20}) QTest::addRow("%d processes", limit) << limit << false;
    const int needed = static_cast<int>(quorvane::threadsNeeded());
    QTest::addRow("just what it needs, %d", needed + 1) << needed + 1 << false;
    // Room besides for processes of nobody's that other tests may run meanwhile.
    QTest::addRow("room to spare") << needed + 100 << true;
  }
  void underAnyLimitTheProgramWorksOrSaysWhy() {
    QFETCH(int, limit);
    QFETCH(bool, mustWork);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display_);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", busAddress_);
    environment.insert("HOME", home_.path());
    // LeakSanitizer's check at the end starts a process of its own, which the limit may refuse.
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    program.setProcessEnvironment(environment);
    asNobodyWithAtMost(program, static_cast<rlim_t>(limit));
    program.start(QStringLiteral(QUORVANE_BINARY));
    QVERIFY(program.waitForStarted());

    const QDeadlineTimer deadline(kStartSeconds * 1000);
    while (!deadline.hasExpired()) {
      if (program.waitForFinished(200)) {
        const QString told = QString::fromLocal8Bit(program.readAllStandardError());
        QVERIFY2(!mustWork, qPrintable(told));
        QCOMPARE(program.exitCode(), 1);
        QVERIFY2(told.contains(QStringLiteral("Quorvane cannot start: it needs ")), qPrintable(told));
        return;
      }
      // A dialog that is still being mapped may refuse the key: it is asked again.
      if (const QString dialog = dialogWindow();
          !dialog.isEmpty() && xdotool({"key", "--window", dialog, "Escape"}).code == 0) {
        QVERIFY2(program.waitForFinished(10'000), "the program did not end after Escape");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        return;
      }
    }
    program.kill();
    QFAIL(qPrintable(QStringLiteral("after %1 s neither the dialog nor a reason: %2")
                         .arg(kStartSeconds)
                         .arg(QString::fromLocal8Bit(program.readAllStandardError()))));
  }

 private:
  struct Finished {
    int code;
    QString output;
    int exitCode() const { return code; }
  };
  Finished xdotool(const QStringList& arguments) {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display_);
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(10'000)) return {-1, {}};
    return {tool.exitCode(), QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed()};
  }
  // The window of the open-file dialog, or nothing when it does not show.
  QString dialogWindow() {
    const Finished found = xdotool({"search", "--onlyvisible", "--name", "^Select the spell list$"});
    return found.code == 0 ? found.output.section(u'\n', 0, 0) : QString();
  }

  QTemporaryDir home_;
  QProcess server_;
  QProcess bus_;
  QString display_;
  QString busAddress_;
};

QUORVANE_WINDOW_TEST_MAIN(ThreadLimitsTest)
#include "thread_limits_test.moc"
