// Opening lists: a file named at start, Ctrl+O, a dropped file, and a long load cancelled.

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <optional>
#include <stdexcept>

#include "faulty_file.h"
#include "load_progress_shown.h"
#include "ui/error_box.h"
#include "ui/panel.h"
#include "ui/results_view/results_view.h"
#include "window/program.h"
#include "window_fixture.h"
#include "window_test_main.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Not in alphabetical order, so a sorted result can be told from the lines as loaded: a search for
// "f" gives Fire Whip before Frost Lance. Searching "fire" finds one line here but two in kSpells,
// Fireball and Wildfire, which tells the tests which list a search has read.
const QByteArray kOtherSpells =
    "Zephyr Step,5,ElAi Tr\n"
    "Frost Lance,25,ElWa\n"
    "Fire Whip,18,ElFi\n";

// Gives the name in the bytes the file system uses, the form in which TSpellfm and runProgram take
// a file named at start.
QByteArray pathBytes(const QString& path) { return QFile::encodeName(path); }

void writeFile(const QString& path, const QByteArray& bytes) {
  // The file is closed, and its buffer written out, when `out` goes out of scope, so a load that
  // follows the call finds the whole text. A failure here ends the test program, because a QVERIFY
  // in a helper would only return from the helper.
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) qFatal("cannot write a test file");
}

// What a user sees of the window after it started.
struct Seen {
  QStringList lines;
  QString status;
  QStringList errors;
  // QCOMPARE needs the comparison; it goes member by member, so two windows are equal only if
  // lines, status and error texts all agree.
  bool operator==(const Seen&) const = default;
};

Seen seen(TSpellfm& window, const RecordingErrorBox& errorBox) {
  Seen what{resultLines(window), window.Statuspanel->text(), {}};
  for (const RecordingErrorBox::Shown& shown : errorBox.shown) what.errors << shown.text;
  return what;
}

// QCOMPARE finds this by the type of its arguments and prints the text when they differ. QTest
// frees the result with delete[], hence the copy made by qstrdup.
char* toString(const Seen& what) {
  return qstrdup(qPrintable(what.lines.join(u'|') + " / " + what.status + " / " + what.errors.join(u'|')));
}

// Hands the progress window to `answer` the first time one shows during the next load; the window
// lets timers run while it paints.
class WhenProgressShows {
 public:
  // Must be built before the load starts, since the load keeps the calling test busy until it is
  // over. The connection captures `this`; it ends with poll_, a member, so it cannot outlive the
  // object.
  explicit WhenProgressShows(std::function<void(QProgressDialog&)> answer) : answer_(std::move(answer)) {
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      QProgressDialog* progress = progressWindow();
      if (progress == nullptr) return;
      // Stopped before the answer runs: an answer may let events through, as a click does, and a
      // poll still running could then call it a second time. It also means that a second load
      // during the same test is left alone.
      poll_.stop();
      answered_ = true;
      answer_(*progress);
    });
    // An interval of 0 fires each time the event loop has handled what is waiting, so even a short
    // showing of the progress window is likely to be met.
    poll_.start(0);
  }
  bool answered() const { return answered_; }

 private:
  std::function<void(QProgressDialog&)> answer_;
  QTimer poll_;
  bool answered_ = false;
};

void clickCancel(QProgressDialog& progress) {
  auto* cancel = progress.findChild<QPushButton*>();
  // A failed check marks the test as failed but returns only from this function; the load then
  // goes on without being cancelled.
  QVERIFY(cancel != nullptr);
  QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
  QTest::mouseClick(cancel, Qt::LeftButton);
}

// The key goes to the name edit, where a user's focus would be. The load runs within this call, so
// the tests can read the window's lines as soon as it returns.
void pressCtrlO(TSpellfm& window) { QTest::keyClick(window.NameEdit, Qt::Key_O, Qt::ControlModifier); }

void clickCancel(QWidget& loadIndicator) {
  auto* cancel = loadIndicator.findChild<QAbstractButton*>();
  QVERIFY(cancel != nullptr);
  QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
  QTest::mouseClick(cancel, Qt::LeftButton);
}

// The window shown on the test's spell list, every later load showing its indicator at once, and
// the dialog answering another list, whose reading the test may hold.
struct BesideTheWindow {
  BesideTheWindow() : dialog(file.path()), window(dialog, errorBox, std::chrono::milliseconds(0)) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) qFatal("the main window did not show");
    writeFile(file.pathOf("other.txt"), kOtherSpells);
    dialog.answerFromNowOn(file.pathOf("other.txt"));
  }
  // Ctrl+O, with the read of the other list held until the end of this or letReadOn(), and the
  // load's indicator showing.
  bool openTheOtherListHeld() {
    held.emplace(QFile::encodeName(file.pathOf("other.txt")).toStdString(), test::FaultyFile::HeldAtRead{1});
    pressCtrlO(window);
    return QTest::qWaitFor([] { return test::FaultyFile::readHeld(); }) &&
           QTest::qWaitFor([this] { return loadIndicator(window) != nullptr; });
  }

  SpellFile file;
  ScriptedOpenFileDialog dialog;
  RecordingErrorBox errorBox;
  TSpellfm window;
  std::optional<test::FaultyFile> held;
};

// Fails whatever event it is sent, as a repaint fails when memory has run out.
class FailingObject : public QObject {
 protected:
  bool event(QEvent*) override { throw std::runtime_error("Painting failed"); }
};

// Drags `file` over `target` and drops it there, as the window system delivers a drop from a
// file manager that offers to copy, move or link it, with Shift held, which proposes a move. True
// when the window took it, as a copy each time: a file manager told of a move may delete the file.
bool dropFile(QWidget* target, const QString& file) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(file)});
  data.setText(file);
  const QPoint at(target->width() / 2, target->height() / 2);
  const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::ShiftModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted() || enter.dropAction() != Qt::CopyAction) return false;
  QDragMoveEvent move(at, offered, &data, Qt::LeftButton, Qt::ShiftModifier);
  QApplication::sendEvent(target, &move);
  if (move.isAccepted() && move.dropAction() != Qt::CopyAction) return false;
  QDropEvent drop(at, offered, &data, Qt::LeftButton, Qt::ShiftModifier);
  if (drop.proposedAction() != Qt::MoveAction) return false;
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}

}  // namespace

class OpeningListsTest : public QObject {
  Q_OBJECT

 private slots:
  // The same load, the same errors and the same window as when the file is chosen in the dialog.
  void aFileNamedAtStartIsOpenedAsIfChosenInTheDialog_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("a spell list") << "spells.txt";
    QTest::newRow("a missing file") << "no such spells.txt";
    QTest::newRow("a folder") << ".";
  }
  void aFileNamedAtStartIsOpenedAsIfChosenInTheDialog() {
    QFETCH(QString, name);
    const SpellFile file;
    const QString path = file.pathOf(name);

    // The window loaded through the dialog is the reference. Both windows get the same path, so
    // error texts that name the file can be compared as they are.
    ScriptedOpenFileDialog chosen(path);
    RecordingErrorBox chosenErrors;
    TSpellfm viaDialog(chosen, chosenErrors);

    // This dialog would answer with a cancel, so if the named file were passed over, both the
    // empty `asked` and startCancelled() would show it.
    ScriptedOpenFileDialog unused(std::nullopt);
    RecordingErrorBox namedErrors;
    TSpellfm named(unused, namedErrors, ui::LoadProgressWindow::kDelay, pathBytes(path));
    QVERIFY(unused.asked.empty());
    QVERIFY(!named.startCancelled());
    QCOMPARE(seen(named, namedErrors), seen(viaDialog, chosenErrors));

    // And afterwards the window searches the same lines.
    for (TSpellfm* window : {&viaDialog, &named}) QTest::mouseClick(window->Button1, Qt::LeftButton);
    QCOMPARE(seen(named, namedErrors), seen(viaDialog, chosenErrors));
  }

  void theProgramOpensAFileNamedAtStartWithoutAsking() {
    const SpellFile file;
    ScriptedOpenFileDialog dialog(std::nullopt);
    RecordingErrorBox errorBox;
    QStringList shown;
    // Set before runProgram, which returns only when the program ends; the timer fires once events
    // are handled, and closing the window is what ends the program. If no window is visible by
    // then, `shown` stays empty and the comparison below fails.
    QTimer::singleShot(0, [&] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<TSpellfm*>(top); window != nullptr && window->isVisible()) {
          shown = resultLines(*window);
          window->close();
        }
      }
    });
    QCOMPARE(runProgram(dialog, errorBox, pathBytes(file.path())), 0);
    QVERIFY(dialog.asked.empty());
    QCOMPARE(shown, linesOf(kSpells));
    QVERIFY(errorBox.shown.empty());
  }

  // The name is taken as the file system spells it, also where that is no UTF-8.
  void aFileNamedAtStartOpensWhateverTheBytesOfItsName() {
    const SpellFile file;
    // The byte e9 opens a three-byte sequence in UTF-8, and the space after it cannot continue
    // one, so the name is not valid UTF-8.
    const QByteArray name = pathBytes(QFileInfo(file.path()).absolutePath()) + "/caf\xe9 spells.txt";
    // Made with the system's own calls, because a QString could not be relied on to carry that
    // byte unchanged.
    const int out = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    QVERIFY(out >= 0);
    QCOMPARE(::write(out, kOtherSpells.constData(), kOtherSpells.size()), ssize_t(kOtherSpells.size()));
    ::close(out);
    ScriptedOpenFileDialog unused(std::nullopt);
    RecordingErrorBox errorBox;
    TSpellfm window(unused, errorBox, ui::LoadProgressWindow::kDelay, name);
    QVERIFY(errorBox.shown.empty());
    QCOMPARE(resultLines(window), linesOf(kOtherSpells));
    ::unlink(name.constData());
  }

  void ctrlOShowsTheChosenListInPlaceOfTheCurrentOne() {
    WindowFixture started;
    started.show();
    writeFile(started.path("other.txt"), kOtherSpells);
    started.dialog().answerFromNowOn(started.path("other.txt"));
    pressCtrlO(started.window());
    QCOMPARE(started.dialog().asked.size(), std::size_t{2});
    const ui::OpenFileSettings& asked = started.dialog().asked.back();
    QCOMPARE(asked.title, QStringLiteral("Select the spell list"));
    QCOMPARE(asked.filter, QStringLiteral("*.txt"));
    QCOMPARE(asked.defaultSuffix, QStringLiteral("txt"));
    QTRY_COMPARE(resultLines(started.window()), linesOf(kOtherSpells));
    QCOMPARE(started->Statuspanel->text(), QStringLiteral("Statuspanel"));
    QVERIFY(started.errorBox().shown.empty());

    // The search now reads the new list.
    QTest::keyClicks(started->NameEdit, "fire");
    QTest::mouseClick(started->Button1, Qt::LeftButton);
    QCOMPARE(resultLines(started.window()), QStringList{"Fire Whip,18,ElFi"});
  }

  void withAutoUpdateTheCurrentSearchRunsOnTheNewListAtOnce() {
    WindowFixture started;
    started.show();
    clickCaption(started->cbAutoUpdate);
    QTest::keyClicks(started->NameEdit, "fire");
    QCOMPARE(started->Statuspanel->text(), QStringLiteral("There were 2 hits"));
    writeFile(started.path("other.txt"), kOtherSpells);
    started.dialog().answerFromNowOn(started.path("other.txt"));
    pressCtrlO(started.window());
    QTRY_COMPARE(resultLines(started.window()), QStringList{"Fire Whip,18,ElFi"});
    QCOMPARE(started->Statuspanel->text(), QStringLiteral("There were 1 hits"));
  }

  // Without Auto-Update the list opened shows as after the first load: every line, and the status
  // line's first caption, whatever search was shown before.
  void aListOpenedLaterShowsAsAfterTheFirstLoad_data() {
    QTest::addColumn<bool>("dropped");
    QTest::newRow("chosen after Ctrl+O") << false;
    QTest::newRow("dropped on the window") << true;
  }
  void aListOpenedLaterShowsAsAfterTheFirstLoad() {
    QFETCH(bool, dropped);
    WindowFixture started;
    started.show();
    QTest::keyClicks(started->NameEdit, "fire");
    QTest::mouseClick(started->Button1, Qt::LeftButton);
    QCOMPARE(started->Statuspanel->text(), QStringLiteral("There were 2 hits"));
    writeFile(started.path("other.txt"), kOtherSpells);
    if (dropped) {
      QVERIFY(dropFile(&started.window(), started.path("other.txt")));
    } else {
      started.dialog().answerFromNowOn(started.path("other.txt"));
      pressCtrlO(started.window());
    }
    QTRY_COMPARE(resultLines(started.window()), linesOf(kOtherSpells));
    QCOMPARE(started->Statuspanel->text(), QStringLiteral("Statuspanel"));
  }

  void cancellingCtrlOKeepsTheCurrentList() {
    WindowFixture started;
    started.show();
    started.dialog().answerFromNowOn(std::nullopt);
    pressCtrlO(started.window());
    // The second question shows that Ctrl+O did reach the dialog, so the unchanged lines come from
    // its cancel and not from a key that was lost.
    QCOMPARE(started.dialog().asked.size(), std::size_t{2});
    QCOMPARE(resultLines(started.window()), linesOf(kSpells));
    QVERIFY(started.errorBox().shown.empty());
  }

  void aFailedLoadKeepsTheCurrentListAndSaysWhy() {
    WindowFixture started;
    started.show();
    clickCaption(started->cbAutoUpdate);
    QTest::keyClicks(started->NameEdit, "fire");
    started.dialog().answerFromNowOn(started.path("missing.txt"));
    pressCtrlO(started.window());
    QTRY_COMPARE(started.errorBox().shown.size(), std::size_t{1});
    QCOMPARE(started.errorBox().shown.front().text, "Cannot open file " + started.path("missing.txt") + ".");
    QCOMPARE(started->Statuspanel->text(), QStringLiteral("There were 2 hits"));
    QTest::keyClick(started->NameEdit, Qt::Key_Backspace);
    QCOMPARE(resultLines(started.window()), (QStringList{"Fireball,12,ElFi Co", "Wildfire,30,ElFi Pm"}));
  }

  void aFileDroppedOnTheWindowLoadsTheSameWay_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("the window") << "Spellfm";
    QTest::newRow("the results area") << "ResultsMemo";
    QTest::newRow("the name edit") << "NameEdit";
  }
  void aFileDroppedOnTheWindowLoadsTheSameWay() {
    QFETCH(QString, target);
    WindowFixture started;
    started.show();
    clickCaption(started->cbAutoUpdate);
    QTest::keyClicks(started->NameEdit, "f");
    writeFile(started.path("other.txt"), kOtherSpells);
    QWidget* on = target == "Spellfm" ? &started.window() : started->findChild<QWidget*>(target);
    QVERIFY(on != nullptr);
    QVERIFY(dropFile(on, started.path("other.txt")));
    QTRY_COMPARE(resultLines(started.window()), (QStringList{"Fire Whip,18,ElFi", "Frost Lance,25,ElWa"}));
    QCOMPARE(started->NameEdit->text(), QStringLiteral("f"));
    QVERIFY(started.errorBox().shown.empty());
  }

  void aDroppedFileThatFailsKeepsTheCurrentList() {
    WindowFixture started;
    started.show();
    QVERIFY(dropFile(&started.window(), started.path("missing.txt")));
    QTRY_COMPARE(started.errorBox().shown.size(), std::size_t{1});
    QCOMPARE(started.errorBox().shown.front().text, "Cannot open file " + started.path("missing.txt") + ".");
    QCOMPARE(resultLines(started.window()), linesOf(kSpells));
  }

  // At start a cancelled load asks again; the dialog's Cancel then ends as usual.
  void aLoadCancelledAtStartBringsTheDialogBack_data() {
    QTest::addColumn<bool>("byClosing");
    QTest::newRow("its Cancel button") << false;
    QTest::newRow("closing the progress window") << true;
  }
  void aLoadCancelledAtStartBringsTheDialogBack() {
    QFETCH(bool, byClosing);
    const SpellFile file;
    ScriptedOpenFileDialog dialog(file.path());
    RecordingErrorBox errorBox;
    const WhenProgressShows cancel([&](QProgressDialog& progress) {
      // The answer changes before the load is cancelled, since the cancel brings the dialog back
      // while the constructor is still running. With the old answer the file would load a second
      // time, now undisturbed, and the start would succeed.
      dialog.answerFromNowOn(std::nullopt);
      if (byClosing) {
        progress.close();
      } else {
        clickCancel(progress);
      }
    });
    TSpellfm window(dialog, errorBox, std::chrono::milliseconds(0));
    QVERIFY(cancel.answered());
    // The first question gave the file whose load was cancelled, the second was itself cancelled,
    // and that ends the start.
    QCOMPARE(dialog.asked.size(), std::size_t{2});
    QVERIFY(window.startCancelled());
    QVERIFY(errorBox.shown.empty());
    QVERIFY(progressWindow() == nullptr);
  }

  void aFileNamedAtStartWhoseLoadIsCancelledBringsTheDialog() {
    const SpellFile file;
    writeFile(file.pathOf("other.txt"), kOtherSpells);
    ScriptedOpenFileDialog dialog(file.pathOf("other.txt"));
    RecordingErrorBox errorBox;
    std::optional<WhenProgressShows> cancel;
    cancel.emplace([&](QProgressDialog& progress) { clickCancel(progress); });
    TSpellfm window(dialog, errorBox, std::chrono::milliseconds(0), pathBytes(file.path()));
    QVERIFY(cancel->answered());
    // The named file needed no question, so the only one is that which followed the cancel. Its
    // answer, other.txt, loads to the end because the helper acts just once.
    QCOMPARE(dialog.asked.size(), std::size_t{1});
    QVERIFY(!window.startCancelled());
    QCOMPARE(resultLines(window), linesOf(kOtherSpells));
  }

  // A later load runs beside the window; its Cancel, in the status line's place, ends it at once,
  // and the current list stays.
  void aLaterLoadCancelledKeepsTheCurrentList() {
    BesideTheWindow started;
    QVERIFY(started.openTheOtherListHeld());
    clickCancel(*loadIndicator(started.window));
    QVERIFY(loadIndicator(started.window) == nullptr);
    test::FaultyFile::letReadOn();
    QTest::qWait(200);
    QVERIFY(loadIndicator(started.window) == nullptr);
    QCOMPARE(started.dialog.asked.size(), std::size_t{2});
    QCOMPARE(resultLines(started.window), linesOf(kSpells));
    QVERIFY(started.errorBox.shown.empty());
  }

  // A failure told while a list loads beside the window shows its box, which the user closes;
  // the load goes on.
  void aFailureToldWhileAListLoadsCanBeClosed() {
    const SpellFile file;
    writeFile(file.pathOf("other.txt"), kOtherSpells);
    ScriptedOpenFileDialog dialog(file.path());
    ui::QtErrorBox errorBox;
    TSpellfm window(dialog, errorBox, std::chrono::milliseconds(0));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    dialog.answerFromNowOn(file.pathOf("other.txt"));
    QString told;
    int clicks = 0;
    QTimer closeTheBox;
    QObject::connect(&closeTheBox, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      told = box->text();
      // A box that a click cannot close is ended here, so that the test ends.
      if (++clicks > 10) return box->hide();
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    closeTheBox.start(20);
    test::FaultyFile held(QFile::encodeName(file.pathOf("other.txt")).toStdString(), test::FaultyFile::HeldAtRead{1});
    pressCtrlO(window);
    QTRY_VERIFY(loadIndicator(window) != nullptr);
    FailingObject failing;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&failing, &event);
    QCOMPARE(told, QStringLiteral("Painting failed."));
    QCOMPARE(clicks, 1);
    test::FaultyFile::letReadOn();
    QTRY_COMPARE(resultLines(window), linesOf(kOtherSpells));
  }

  // While a list loads beside the window, the window takes input as usual and searches the list
  // it shows; the dialog asked again replaces the load with its choice.
  void whileAListLoadsTheWindowTakesInputAsUsual() {
    BesideTheWindow started;
    QVERIFY(started.openTheOtherListHeld());
    QTest::keyClicks(started.window.NameEdit, "fire");
    QTest::mouseClick(started.window.Button1, Qt::LeftButton);
    QCOMPARE(resultLines(started.window), (QStringList{"Fireball,12,ElFi Co", "Wildfire,30,ElFi Pm"}));
    QCOMPARE(started.window.Statuspanel->text(), QStringLiteral("There were 2 hits"));

    writeFile(started.file.pathOf("third.txt"), "Third Fire,1,ElFi\n");
    started.dialog.answerFromNowOn(started.file.pathOf("third.txt"));
    pressCtrlO(started.window);
    QCOMPARE(started.dialog.asked.size(), std::size_t{3});
    QTRY_COMPARE(resultLines(started.window), QStringList{"Third Fire,1,ElFi"});
    QCOMPARE(started.window.NameEdit->text(), QStringLiteral("fire"));
    // The list is shown as after the first load: every line, and the status line's first caption.
    QCOMPARE(started.window.Statuspanel->text(), QStringLiteral("Statuspanel"));
    test::FaultyFile::letReadOn();
    QTest::qWait(200);
    QCOMPARE(resultLines(started.window), QStringList{"Third Fire,1,ElFi"});
    QVERIFY(started.errorBox.shown.empty());
  }
};

QUORVANE_WINDOW_TEST_MAIN(OpeningListsTest)
#include "opening_lists_test.moc"
