// The command line the program reads, and the line it gives when it reaches no display.

#include "window/command_line.h"

#include <QProcessEnvironment>
#include <QTest>

#include "window/display_failure.h"

using quorvane::CommandLine;
using Action = quorvane::CommandLine::Action;

// Feeds raw byte arguments to readCommandLine and made-up environments to noDisplayLine, and
// checks what comes back. Each test function runs once per row of the _data function that shares
// its name, and fetches the columns by name and type, so the two must change together. Accepted
// command lines, rejected ones and display failures have a table each. Nothing is shared between
// rows, so their order does not matter.
class CommandLineTest : public QObject {
  Q_OBJECT

 private slots:
  void readsWhatTheArgumentsAsk_data() {
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("nothing") << QList<QByteArray>{} << Action::Run << QByteArray();
    QTest::newRow("a file") << QList<QByteArray>{"spells.txt"} << Action::Run << QByteArray("spells.txt");
    // A lone e9 byte followed by a space, and an ff byte, are not valid UTF-8. The name must still
    // come back byte for byte, which a round trip through QString would not keep.
    QTest::newRow("a name that is no UTF-8")
        << QList<QByteArray>{"caf\xe9 \xff.txt"} << Action::Run << QByteArray("caf\xe9 \xff.txt");
    QTest::newRow("a name of UTF-8") << QList<QByteArray>{"caf\xc3\xa9.txt"} << Action::Run
                                     << QByteArray("caf\xc3\xa9.txt");
    QTest::newRow("a lone dash") << QList<QByteArray>{"-"} << Action::Run << QByteArray("-");
    QTest::newRow("a dash name after --") << QList<QByteArray>{"--", "-x.txt"} << Action::Run << QByteArray("-x.txt");
    QTest::newRow("a toolkit option after --")
        << QList<QByteArray>{"--", "-reverse"} << Action::Run << QByteArray("-reverse");
    // Only the first -- ends the options; the second is then an ordinary file name.
    QTest::newRow("-- after --") << QList<QByteArray>{"--", "--"} << Action::Run << QByteArray("--");
    QTest::newRow("a toolkit option as a path")
        << QList<QByteArray>{"./-reverse"} << Action::Run << QByteArray("./-reverse");
    QTest::newRow("--help") << QList<QByteArray>{"--help"} << Action::ShowHelp << QByteArray();
    QTest::newRow("-h") << QList<QByteArray>{"-h"} << Action::ShowHelp << QByteArray();
    // The empty file column means that spells.txt must not be reported once help is asked for.
    QTest::newRow("--help after a file") << QList<QByteArray>{"spells.txt", "--help"} << Action::ShowHelp
                                         << QByteArray();
    // --version comes first here and help still wins, so the order of the two does not decide.
    QTest::newRow("--help and --version")
        << QList<QByteArray>{"--version", "--help"} << Action::ShowHelp << QByteArray();
    QTest::newRow("--version") << QList<QByteArray>{"--version"} << Action::ShowVersion << QByteArray();
    QTest::newRow("-v") << QList<QByteArray>{"-v"} << Action::ShowVersion << QByteArray();
  }

  void readsWhatTheArgumentsAsk() {
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(Action, action);
    QFETCH(QByteArray, file);
    const CommandLine line = quorvane::readCommandLine(arguments);
    QCOMPARE(line.action, action);
    QCOMPARE(line.usageError, QByteArray());
    // An empty file column stands for no file at all, so this table cannot expect an empty name;
    // that case is a usage error in the next table.
    QCOMPARE(line.file.has_value(), !file.isEmpty());
    if (line.file) QCOMPARE(*line.file, file);
  }

  // Each wrong command line is told in one line that names what is wrong, and how it is used.
  void tellsAWrongCommandLineInOneLine_data() {
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QByteArray>("named");
    QTest::newRow("an unknown option") << QList<QByteArray>{"--bogus"} << QByteArray("'bogus'");
    QTest::newRow("an unknown short option") << QList<QByteArray>{"-x"} << QByteArray("'x'");
    // A word after a single dash is read as one long name: the message must quote 'reverse' whole,
    // not its first letter.
    QTest::newRow("-reverse") << QList<QByteArray>{"-reverse"} << QByteArray("'reverse'");
    QTest::newRow("-platform") << QList<QByteArray>{"-platform", "offscreen"} << QByteArray("'platform'");
    QTest::newRow("-geometry") << QList<QByteArray>{"-geometry", "10x10", "spells.txt"} << QByteArray("'geometry'");
    // The closing quote comes right after style, so the name must be cut before the equals sign.
    QTest::newRow("-style=") << QList<QByteArray>{"-style=fusion"} << QByteArray("'style'");
    QTest::newRow("an unknown option before --") << QList<QByteArray>{"-reverse", "--", "a"} << QByteArray("'reverse'");
    // Here the quoted name keeps its dashes, unlike the unknown options above.
    QTest::newRow("a value given to --help") << QList<QByteArray>{"--help=yes"} << QByteArray("'--help'");
    QTest::newRow("an option that is no UTF-8") << QList<QByteArray>{"--caf\xe9"} << QByteArray("'caf\xe9'");
    QTest::newRow("two files") << QList<QByteArray>{"a.txt", "b.txt"} << QByteArray("'b.txt'");
    QTest::newRow("two files after --") << QList<QByteArray>{"--", "a.txt", "-b.txt"} << QByteArray("'-b.txt'");
    // The first surplus file is the one named, not the last.
    QTest::newRow("three files") << QList<QByteArray>{"a.txt", "b.txt", "c.txt"} << QByteArray("'b.txt'");
    QTest::newRow("an empty name") << QList<QByteArray>{""} << QByteArray("empty name");
  }

  void tellsAWrongCommandLineInOneLine() {
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QByteArray, named);
    const CommandLine line = quorvane::readCommandLine(arguments);
    QCOMPARE(line.action, Action::ShowUsageError);
    // Even a row that starts with a good name, such as a.txt before b.txt, must give no file.
    QVERIFY(!line.file);
    QVERIFY2(line.usageError.startsWith("quorvane: "), line.usageError.constData());
    QVERIFY2(line.usageError.contains(named), line.usageError.constData());
    QVERIFY2(line.usageError.contains("Usage: quorvane [OPTION]... [--] [FILE]"), line.usageError.constData());
    // The usage text checked above has to share the line with the error.
    QVERIFY(!line.usageError.contains('\n'));
  }

  void namesTheDisplayItCouldNotReach_data() {
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QByteArrayList>("named");
    QTest::newRow("none") << QStringList{} << QByteArrayList{"DISPLAY names none"};
    QTest::newRow("an X display") << QStringList{"DISPLAY=:4711"} << QByteArrayList{"X display ':4711'"};
    QTest::newRow("an X display on a host")
        << QStringList{"DISPLAY=elsewhere:3.1"} << QByteArrayList{"X display 'elsewhere:3.1'"};
    QTest::newRow("an X and a Wayland display") << QStringList{"DISPLAY=:4711", "WAYLAND_DISPLAY=wayland-9"}
                                                << QByteArrayList{"X display ':4711'", "'wayland-9'"};
    QTest::newRow("a Wayland display alone") << QStringList{"WAYLAND_DISPLAY=wayland-9"}
                                             << QByteArrayList{"Wayland display 'wayland-9'", "DISPLAY names no"};
    QTest::newRow("the X platform, no display")
        << QStringList{"QT_QPA_PLATFORM=xcb"} << QByteArrayList{"DISPLAY names none"};
    QTest::newRow("the X platform first")
        << QStringList{"QT_QPA_PLATFORM=xcb;offscreen", "DISPLAY=:4711"} << QByteArrayList{"X display ':4711'"};
    // DISPLAY is set too, but the line must name the chosen platform with its parameters.
    QTest::newRow("another platform") << QStringList{"QT_QPA_PLATFORM=vnc:size=800x600", "DISPLAY=:4711"}
                                      << QByteArrayList{"platform 'vnc:size=800x600'"};
  }

  void namesTheDisplayItCouldNotReach() {
    QFETCH(QStringList, environment);
    QFETCH(QByteArrayList, named);
    // Starts empty, so the display variables of the machine running the test cannot leak in.
    QProcessEnvironment given;
    // Splits at the first equals sign only: QT_QPA_PLATFORM=vnc:size=800x600 gives the value
    // vnc:size=800x600.
    for (const QString& variable : environment) given.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    const QByteArray line = quorvane::noDisplayLine(given);
    for (const QByteArray& part : named) QVERIFY2(line.contains(part), line.constData());
    QVERIFY(line.startsWith("quorvane "));
    QVERIFY(!line.contains('\n'));
  }
};

// Creates no application object, so both functions under test have to work without one.
QTEST_APPLESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
