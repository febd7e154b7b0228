// Start-up, failures at start and the program's end.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSvgRenderer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

#include "ui/panel.h"
#include "ui/radio_group.h"
#include "ui/results_view/results_view.h"
#include "ui/spin_edit.h"
#include "window/program.h"
#include "window/program_title.h"
#include "window_fixture.h"
#include "window_test_main.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Counts how often a widget named `name` is shown anywhere in the program.
class ShowCounter : public QObject {
 public:
  // A filter on the application object sees the events of every object in its thread before the
  // object itself does. Qt drops the filter when the counter is destroyed.
  explicit ShowCounter(QString name) : name_(std::move(name)) { qApp->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->objectName() == name_) ++count;
    // False passes the event on, so counting changes nothing about how the program runs.
    return false;
  }

 private:
  QString name_;
};

// How long the program may run in a test before it is ended.
constexpr int kDeadlineMs = 10000;

// Ends the program's event loop with exit code 1 when it still runs at the deadline, so that a
// program that does not end fails its test instead of hanging the run.
class ProgramDeadline {
 public:
  // The time starts to count here, but the timeout is delivered only by a running event loop, so
  // the object must exist when runProgram() is called.
  ProgramDeadline() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      // Tells a forced end from a program that returned 1 by itself.
      expired_ = true;
      QCoreApplication::exit(1);
    });
    timer_.start(kDeadlineMs);
  }
  bool expired() const { return expired_; }

 private:
  QTimer timer_;
  bool expired_ = false;
};

// Runs the program on `spells` until its main window shows, hands the window to `look`, and closes
// it. Returns the exit code, or nothing when the program did not show its window and end in time.
std::optional<int> runProgramAndClose(const SpellFile& spells, RecordingErrorBox& errorBox,
                                      const std::function<void(TSpellfm&)>& look) {
  ScriptedOpenFileDialog dialog(spells.path());
  QTimer closeWhenShown;
  // runProgram() does not return until the program ends, so the window is looked for from inside
  // its event loop, every 10 ms. A tick before the window is visible finds nothing and the next
  // one tries again.
  QObject::connect(&closeWhenShown, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* window = qobject_cast<TSpellfm*>(top);
      if (window == nullptr || !window->isVisible()) continue;
      // Stopped first, since a tick during look(), should it let events run, would look and close
      // a second time.
      closeWhenShown.stop();
      look(*window);
      window->close();
    }
  });
  closeWhenShown.start(10);
  const ProgramDeadline deadline;
  const int exitCode = runProgram(dialog, errorBox);
  // The exit code is then the deadline's 1 and says nothing about the program.
  if (deadline.expired()) return std::nullopt;
  return exitCode;
}

// Both pictures must have one format, as QImage counts images of different formats as unequal.
QImage pictureOf(const QIcon& icon, int size) {
  return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// An open-file dialog that runs out of memory when asked.
class ExhaustedOpenFileDialog : public ui::OpenFileDialog {
 public:
  std::optional<QString> choose(const ui::OpenFileSettings&) override { throw std::bad_alloc(); }
};

}  // namespace

// Tests of the window's contents build it through WindowFixture or directly, without runProgram();
// tests of the exit code go through runProgram(). The window asks for its file and loads it in its
// constructor, so the dialog's and the error box's records can be read right after.
class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  void asksForTheSpellListInTheProgramsFolder() {
    WindowFixture started;
    QCOMPARE(started.dialog().asked.size(), std::size_t{1});
    const ui::OpenFileSettings& asked = started.dialog().asked.front();
    QCOMPARE(asked.title, QStringLiteral("Select the spell list"));
    QCOMPARE(asked.filter, QStringLiteral("*.txt"));
    QCOMPARE(asked.defaultSuffix, QStringLiteral("txt"));
    QCOMPARE(asked.initialFolder, QCoreApplication::applicationDirPath());
  }

  void showsEveryLineInFileOrderAndLeavesTheStatus() {
    WindowFixture started;
    started.show();
    // Ten lines, with the heading and the empty line among them; the newline at the end of the
    // file adds no eleventh.
    QCOMPARE(resultLines(started.window()), linesOf(kSpells));
    QCOMPARE(started->Statuspanel->text(), QStringLiteral("Statuspanel"));
    QVERIFY(started.errorBox().shown.empty());
  }

  void opensWithTheDesignedSettings() {
    WindowFixture started;
    started.show();
    TSpellfm& window = started.window();
    QCOMPARE(window.objectName(), QStringLiteral("Spellfm"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Quorvane"));
    QCOMPARE(QApplication::focusWidget(), window.NameEdit);
    QVERIFY(window.NameEdit->text().isEmpty());
    QVERIFY(window.CategoryEdit->text().isEmpty());
    QCOMPARE(window.MinPoints->text(), QStringLiteral("0"));
    QCOMPARE(window.MaxPoints->text(), QStringLiteral("250"));
    QCOMPARE(window.SortBy->itemIndex(), 0);
    QVERIFY(!window.cbAutoUpdate->isChecked());
    QVERIFY(window.CatBox->isVisible());
    QCOMPARE(window.Button2->text(), QStringLiteral("Hide categories"));
    for (QCheckBox* TSpellfm::*box : TSpellfm::kCategoryBoxes) QVERIFY(!(window.*box)->isChecked());
  }

  void cancellingEndsWithoutShowingAnything() {
    // Spellfm is the main window's object name. The counter is in place before the program runs,
    // so a window that shows only for a moment is counted too.
    ShowCounter shows(QStringLiteral("Spellfm"));
    ScriptedOpenFileDialog cancelled(std::nullopt);
    RecordingErrorBox errorBox;
    const ProgramDeadline deadline;
    const int exitCode = runProgram(cancelled, errorBox);
    QVERIFY2(!deadline.expired(), "the program still ran after the dialog was cancelled");
    QCOMPARE(exitCode, 0);
    QCOMPARE(cancelled.asked.size(), std::size_t{1});
    QCOMPARE(shows.count, 0);
    QVERIFY(errorBox.shown.empty());
  }

  void closingTheWindowEndsTheProgramWithZero() {
    const SpellFile spells;
    RecordingErrorBox errorBox;
    // Noted inside the callback and checked after the run: a failed QVERIFY in a lambda would
    // leave only the lambda.
    bool sawTheList = false;
    const std::optional<int> exitCode = runProgramAndClose(
        spells, errorBox, [&](TSpellfm& window) { sawTheList = resultLines(window) == linesOf(kSpells); });
    QVERIFY2(exitCode.has_value(), "the main window did not show, or closing it did not end the program");
    QCOMPARE(*exitCode, 0);
    QVERIFY(sawTheList);
    QVERIFY(errorBox.shown.empty());
  }

  void theWindowShowsQuorvanesIconAndBelongsToItsDesktopEntry() {
    const SpellFile spells;
    RecordingErrorBox errorBox;
    QIcon shown;
    const std::optional<int> exitCode =
        runProgramAndClose(spells, errorBox, [&](TSpellfm& window) { shown = window.windowIcon(); });
    QVERIFY2(exitCode.has_value(), "the main window did not show, or closing it did not end the program");
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.quorvane.Quorvane"));
    QVERIFY(!shown.isNull());

    // The very drawing that is installed beside the desktop entry, at a title bar's and a dock's size.
    QSvgRenderer installed(QStringLiteral(QUORVANE_ICON_FILE));
    QVERIFY(installed.isValid());
    for (const int size : {16, 48}) {
      QImage expected(size, size, QImage::Format_ARGB32_Premultiplied);
      // A new QImage is uninitialised, so without this the parts the drawing does not cover would
      // compare at random.
      expected.fill(Qt::transparent);
      QPainter painter(&expected);
      installed.render(&painter);
      painter.end();
      QCOMPARE(pictureOf(shown, size), expected);
    }
  }

  // With no delay the progress window appears at the load's first report; a timer, which the
  // window lets run while it paints, looks at it then.
  void aLongLoadShowsHowFarItHasComeInAWindowNamingTheFile() {
    const SpellFile file;
    ScriptedOpenFileDialog dialog(file.path());
    RecordingErrorBox errorBox;
    QStringList seen;
    // Must be set before the window is constructed, since the load runs inside the constructor and
    // is over when it returns.
    QTimer::singleShot(0, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* progress = qobject_cast<QProgressDialog*>(widget);
        if (progress == nullptr || !progress->isVisible()) continue;
        const auto* label = progress->findChild<QLabel*>();
        QVERIFY(label != nullptr);
        // As plain text, a file name with markup characters in it is shown as it is.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        seen << progress->windowTitle() << label->text();
      }
    });
    TSpellfm window(dialog, errorBox, std::chrono::milliseconds(0));
    // Exactly two strings, so one progress window was seen, and it named the full path.
    QCOMPARE(seen, (QStringList{"Quorvane", "Loading " + QDir::toNativeSeparators(file.path())}));
    // Hidden dialogs count here too: the progress window must be gone, not just closed.
    for (QWidget* widget : QApplication::topLevelWidgets()) QVERIFY(qobject_cast<QProgressDialog*>(widget) == nullptr);
    QCOMPARE(resultLines(window), linesOf(kSpells));
  }

  void aMissingFileIsReportedAndTheWindowOpensAnyway() {
    WindowFixture started(WindowFixture::Answer{QStringLiteral("no such spells.txt")});
    QCOMPARE(started.errorBox().shown.size(), std::size_t{1});
    const RecordingErrorBox::Shown& shown = started.errorBox().shown.front();
    QCOMPARE(shown.text, "Cannot open file " + started.path("no such spells.txt") + ".");
    QCOMPARE(shown.caption, programTitle(QCoreApplication::applicationFilePath()));

    started.show();
    // Nothing was loaded, so the results area still has its designed text; a search then empties
    // it with 0 hits.
    QCOMPARE(resultLines(started.window()), kDesignLines);
    QCOMPARE(started->Statuspanel->text(), QStringLiteral("Statuspanel"));
    QTest::mouseClick(started->Button1, Qt::LeftButton);
    QCOMPARE(started->Statuspanel->text(), QStringLiteral("There were 0 hits"));
    QCOMPARE(started->ResultsMemo->toPlainText(), QString());
    QCOMPARE(started.errorBox().shown.size(), std::size_t{1});
  }

  void runningOutOfMemoryIsReportedInPlainWords() {
    ExhaustedOpenFileDialog dialog;
    RecordingErrorBox errorBox;
    // The exception starts in the dialog's choose() and must be caught within the constructor,
    // which ends normally and leaves a window with its designed lines.
    TSpellfm window(dialog, errorBox);
    QCOMPARE(errorBox.shown.size(), std::size_t{1});
    QCOMPARE(errorBox.shown.front().text, QStringLiteral("There is not enough memory to finish this."));
    QCOMPARE(resultLines(window), kDesignLines);
  }

  void loadFailuresAreReportedByName_data() {
    QTest::addColumn<QString>("answer");
    // The fixture resolves the dot against its own folder, so the path given is that folder
    // itself.
    QTest::newRow("a folder") << ".";
    // An absolute path passes through QDir::filePath() unchanged. On Linux this file opens, but
    // reading from its start fails, as nothing is mapped at address 0.
    QTest::newRow("a file that fails while being read") << "/proc/self/mem";
  }
  void loadFailuresAreReportedByName() {
    QFETCH(QString, answer);
    WindowFixture started(WindowFixture::Answer{answer});
    QCOMPARE(started.errorBox().shown.size(), std::size_t{1});
    const QString text = started.errorBox().shown.front().text;
    // cleanPath() takes the trailing /. off the folder's path, so the message must name the folder
    // without it.
    QVERIFY2(text.contains(QDir::cleanPath(started.path(answer))), qPrintable(text));
    QVERIFY2(text.endsWith(u'.') && !text.endsWith(QStringLiteral("..")), qPrintable(text));

    started.show();
    QTest::mouseClick(started->Button1, Qt::LeftButton);
    QCOMPARE(started->Statuspanel->text(), QStringLiteral("There were 0 hits"));
  }

  void theProgramTitleIsTheExecutablesNameWithLaterLettersLowered_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    // The first letter keeps its case: lower case is not raised to a capital.
    QTest::newRow("lower case") << "/usr/bin/quorvane"
                                << "quorvane";
    QTest::newRow("upper case with extension") << "/opt/QUORVANE.EXE"
                                               << "Quorvane";
    // Only .bin goes; the point inside spell.finder stays.
    QTest::newRow("last extension only") << "/x/spell.finder.bin"
                                         << "spell.finder";
    // With no folder and no extension the whole string is the name, and its inner F becomes f.
    QTest::newRow("mixed case") << "SpellFinder"
                                << "Spellfinder";
  }
  void theProgramTitleIsTheExecutablesNameWithLaterLettersLowered() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(programTitle(path), title);
  }
};

QUORVANE_WINDOW_TEST_MAIN(StartupTest)
#include "startup_test.moc"
