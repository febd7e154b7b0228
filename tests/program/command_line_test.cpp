// The program run as a shell runs it: what its command line asks, what --help says beside its
// manual page, and how it ends when there is no display to open its window on.

#include <QDeadlineTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "x_server.h"

namespace {

constexpr int kRunMs = 60'000;

struct Ended {
  bool inTime = false;
  QProcess::ExitStatus status = QProcess::CrashExit;
  int exitCode = -1;
  QByteArray output;
  QByteArray errors;
};

// The environment of a shell with no display of any kind, and settings kept in `home`.
QProcessEnvironment withoutADisplay(const QString& home) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
    environment.remove(QLatin1String(variable));
  environment.insert(QStringLiteral("HOME"), home);
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
  return environment;
}

// Runs the program to its end, in `folder`.
Ended run(const QStringList& arguments, const QProcessEnvironment& environment, const QString& folder) {
  QProcess program;
  program.setProcessEnvironment(environment);
  program.setWorkingDirectory(folder);
  program.start(QStringLiteral(QUORVANE_BINARY), arguments);
  Ended ended;
  ended.inTime = program.waitForFinished(kRunMs);
  if (!ended.inTime) {
    program.kill();
    program.waitForFinished();
  }
  ended.status = program.exitStatus();
  ended.exitCode = program.exitCode();
  ended.output = program.readAllStandardOutput();
  ended.errors = program.readAllStandardError();
  return ended;
}

bool isOneLine(const QByteArray& text) { return text.endsWith('\n') && text.count('\n') == 1; }

// The sections of a manual page rendered as plain text, by their headings, each with its text.
QMap<QString, QString> sectionsOf(const QString& page) {
  QMap<QString, QString> sections;
  QString heading;
  for (const QString& line : page.split(u'\n')) {
    if (!line.isEmpty() && !line.front().isSpace())
      heading = line.trimmed();
    else
      sections[heading] += line + u'\n';
  }
  return sections;
}

// The blocks of --help, each its lines from the one after `header` to the next empty line.
QString blockAfter(const QString& text, const QString& header) {
  const qsizetype start = text.indexOf(header + u'\n');
  if (start < 0) return {};
  const qsizetype from = start + header.size() + 1;
  return text.mid(from, text.indexOf(QStringLiteral("\n\n"), from) - from);
}

}  // namespace

class CommandLineTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(home_.isValid());
    QVERIFY(folder_.isValid());
    // A list named as the toolkit's option to lay windows out from right to left.
    QFile list(folder_.filePath(QStringLiteral("-reverse")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("Fireball,30,ElFi Co\nMossbed,5,Pm He\n");
  }

  void helpAndVersionNeedNoDisplay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("begins");
    const QByteArray usage = "Usage: quorvane [OPTION]... [--] [FILE]\n";
    const QByteArray version = "quorvane " QUORVANE_VERSION "\n";
    QTest::newRow("--help") << QStringList{"--help"} << usage;
    QTest::newRow("-h") << QStringList{"-h"} << usage;
    QTest::newRow("--help with a file") << QStringList{"spells.txt", "--help"} << usage;
    QTest::newRow("--version") << QStringList{"--version"} << version;
    QTest::newRow("-v") << QStringList{"-v"} << version;
  }

  void helpAndVersionNeedNoDisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, begins);
    const Ended ended = run(arguments, withoutADisplay(home_.path()), folder_.path());
    QVERIFY(ended.inTime);
    QCOMPARE(ended.status, QProcess::NormalExit);
    QCOMPARE(ended.errors, QByteArray());
    QCOMPARE(ended.exitCode, 0);
    QVERIFY2(ended.output.startsWith(begins), ended.output.constData());
  }

  // Run in a folder that holds a file named "-reverse", which the toolkit would take as its option.
  void wrongCommandLinesEndWithExitCodeTwoAndOneLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("named");
    QTest::newRow("a toolkit option") << QStringList{"-reverse"} << QByteArray("'reverse'");
    QTest::newRow("a toolkit option with a value")
        << QStringList{"-platform", "offscreen", "-reverse"} << QByteArray("platform");
    QTest::newRow("an unknown option") << QStringList{"--bogus"} << QByteArray("'bogus'");
    QTest::newRow("two files") << QStringList{"--", "-reverse", "spells.txt"} << QByteArray("'spells.txt'");
  }

  void wrongCommandLinesEndWithExitCodeTwoAndOneLine() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, named);
    const Ended ended = run(arguments, withoutADisplay(home_.path()), folder_.path());
    QVERIFY(ended.inTime);
    QCOMPARE(ended.status, QProcess::NormalExit);
    QCOMPARE(ended.exitCode, 2);
    QCOMPARE(ended.output, QByteArray());
    QVERIFY2(isOneLine(ended.errors), ended.errors.constData());
    QVERIFY2(ended.errors.startsWith("quorvane: ") && ended.errors.contains(named), ended.errors.constData());
  }

  // The list is shown without the dialog once the program keeps its folder as the one opened last.
  void opensAListNamedLikeAnOption_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("after --") << QStringList{"--", "-reverse"};
    QTest::newRow("as a path") << QStringList{"./-reverse"};
  }

  void opensAListNamedLikeAnOption() {
    QFETCH(QStringList, arguments);
    const QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment environment = withoutADisplay(home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder_.path());
    program.start(QStringLiteral(QUORVANE_BINARY), arguments);
    QVERIFY(program.waitForStarted(kRunMs));
    const QString settings = home.filePath(QStringLiteral("config/quorvane/quorvane.conf"));
    const QByteArray kept = "lastListFolder=" + QFile::encodeName(folder_.path()) + '\n';
    const QDeadlineTimer deadline(kRunMs);
    bool opened = false;
    while (!opened && program.state() == QProcess::Running && !deadline.hasExpired()) {
      program.waitForFinished(100);
      QFile file(settings);
      opened = file.open(QIODevice::ReadOnly) && file.readAll().contains(kept);
    }
    const bool stillRunning = program.state() == QProcess::Running;
    program.terminate();
    if (!program.waitForFinished(10'000)) program.kill();
    program.waitForFinished();
    QVERIFY2(opened, program.readAllStandardError().constData());
    QVERIFY(stillRunning);
  }

  // Without a display, or with one where no X server answers (that of a server that has ended),
  // the program ends with exit code 1 and one line that names the display.
  void endsInOneLineWithoutADisplay_data() {
    QTest::addColumn<QString>("display");
    QTest::addColumn<QByteArray>("named");
    QTest::newRow("none named") << QString() << QByteArray("DISPLAY names none");
    QString ended;
    {
      const quorvane::test::XServer server;
      QVERIFY2(server.failure().isEmpty(), qPrintable(server.failure()));
      ended = server.display();
    }
    QTest::newRow("one no server answers") << ended << ("'" + ended.toLatin1() + "'");
  }

  void endsInOneLineWithoutADisplay() {
    QFETCH(QString, display);
    QFETCH(QByteArray, named);
    QProcessEnvironment environment = withoutADisplay(home_.path());
    if (!display.isEmpty()) environment.insert(QStringLiteral("DISPLAY"), display);
    const Ended ended = run({QStringLiteral("--"), QStringLiteral("-reverse")}, environment, folder_.path());
    QVERIFY(ended.inTime);
    QCOMPARE(ended.status, QProcess::NormalExit);
    QCOMPARE(ended.exitCode, 1);
    QCOMPARE(ended.output, QByteArray());
    QVERIFY2(isOneLine(ended.errors), ended.errors.constData());
    QVERIFY2(ended.errors.contains(named), ended.errors.constData());
  }

  // The manual page, rendered as a terminal shows it, says what --help says: the same synopsis,
  // description, options and exit codes.
  void manualPageSaysWhatHelpSays() {
    const QString groff = QStandardPaths::findExecutable(QStringLiteral("groff"));
    QVERIFY2(!groff.isEmpty(), "groff is not installed (scripts/install-deps installs it)");
    QProcess render;
    // Lines so long that none is broken or hyphenated.
    render.start(groff, {"-man", "-Tascii", "-rLL=2000n", "-P-c", "-P-b", "-P-o", "-P-u", QUORVANE_MANUAL_PAGE});
    QVERIFY(render.waitForFinished(kRunMs));
    QCOMPARE(render.exitCode(), 0);
    const QMap<QString, QString> page = sectionsOf(QString::fromUtf8(render.readAllStandardOutput()));

    const Ended ended = run({QStringLiteral("--help")}, withoutADisplay(home_.path()), folder_.path());
    QCOMPARE(ended.exitCode, 0);
    const QString help = QString::fromUtf8(ended.output);
    const QString usage = help.section(u'\n', 0, 0);
    const QString summary = help.section(QStringLiteral("\n\n"), 0, 0).section(u'\n', 1);
    QVERIFY(usage.startsWith(QStringLiteral("Usage: ")));
    QVERIFY(!summary.isEmpty());

    QVERIFY2(page.value(QStringLiteral("NAME")).simplified().startsWith(QStringLiteral("quorvane - ")),
             qPrintable(page.value(QStringLiteral("NAME"))));
    QCOMPARE(page.value(QStringLiteral("SYNOPSIS")).simplified(), usage.mid(7).simplified());
    const QString description = page.value(QStringLiteral("DESCRIPTION")).simplified();
    QVERIFY2(description.startsWith(summary.simplified()), qPrintable(description));
    const QString options = blockAfter(help, QStringLiteral("Options:")).simplified();
    QVERIFY(options.contains(QStringLiteral("--help")) && options.contains(QStringLiteral("--version")));
    QVERIFY2(page.value(QStringLiteral("OPTIONS")).simplified().startsWith(options),
             qPrintable(page.value(QStringLiteral("OPTIONS"))));
    const QString exitStatus = blockAfter(help, QStringLiteral("Exit status:")).simplified();
    QVERIFY(!exitStatus.isEmpty());
    QCOMPARE(page.value(QStringLiteral("EXIT STATUS")).simplified(), exitStatus);
    QVERIFY(page.value(QStringLiteral("FILES")).contains(QStringLiteral("quorvane/quorvane.conf")));
  }

 private:
  QTemporaryDir home_;
  QTemporaryDir folder_;
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
