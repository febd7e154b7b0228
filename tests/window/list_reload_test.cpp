// The window reloads the list it shows when its file is written again or replaced, and keeps
// its lines when the file vanishes.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <utility>

#include "faulty_file.h"
#include "ui/panel.h"
#include "ui/results_view/results_view.h"
#include "ui/spin_edit.h"
#include "window/list_file_watch.h"
#include "window_fixture.h"
#include "window_test_main.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

const QByteArray kSaved =
    "Fireball,12,ElFi Co\n"
    "Firestorm,40,ElFi\n"
    "Bone Ward,8,ne\n";

// Long enough for the window to see a change and let it go quiet.
constexpr int kSettleMs = 3 * static_cast<int>(ListFileWatch::kQuiet.count()) + 500;
// How long a change that must be seen may take to show, on a machine busy with other work.
constexpr int kShownWithinMs = 30'000;

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
    qFatal("cannot write a test file");
}

// As editors save: a new file beside the old one, renamed over it.
void replaceFile(const QString& path, const QByteArray& bytes) {
  const QString saved = path + QStringLiteral(".new");
  writeFile(saved, bytes);
  if (::rename(QFile::encodeName(saved).constData(), QFile::encodeName(path).constData()) != 0)
    qFatal("cannot rename a test file");
}

// Counts the loads: with no delay each load beside the window shows its indicator once.
class LoadCounter : public QObject {
 public:
  LoadCounter() { qApp->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->objectName() == QStringLiteral("LoadIndicator")) ++count;
    return false;
  }
};

// Writes a file named by the bytes of its path, as the file system spells it.
void writeBytes(const QByteArray& path, const QByteArray& bytes) {
  const int out = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0 || ::write(out, bytes.constData(), static_cast<std::size_t>(bytes.size())) != bytes.size())
    qFatal("cannot write a test file");
  ::close(out);
}

// The list the results area shows, then those it paints, each once, in the order painted.
class ShownLists : public QObject {
 public:
  explicit ShownLists(TSpellfm& window) : lists{resultLines(window)}, window_(window) {
    window.ResultsMemo->viewport()->installEventFilter(this);
  }
  QList<QStringList> lists;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    const QStringList painted = resultLines(window_);
    if (lists.isEmpty() || lists.back() != painted) lists << painted;
    return false;
  }

 private:
  TSpellfm& window_;
};

// An open-file dialog that answers `first` at start, and later lets time pass before it is
// cancelled.
class WaitingDialog : public ui::OpenFileDialog {
 public:
  explicit WaitingDialog(QString first) : first_(std::move(first)) {}
  std::optional<QString> choose(const ui::OpenFileSettings&) override {
    if (++asked == 1) return first_;
    meanwhile();
    return std::nullopt;
  }
  int asked = 0;
  std::function<void()> meanwhile;

 private:
  QString first_;
};

// The window on a spell list, or on the file `named` at start, every load showing its progress.
class WatchedWindow {
 public:
  explicit WatchedWindow(std::optional<QByteArray> named = std::nullopt)
      : dialog_(file_.path()), window_(dialog_, errorBox_, std::chrono::milliseconds(0), std::move(named)) {
    window_.show();
    if (!QTest::qWaitForWindowExposed(&window_)) qFatal("the main window did not show");
  }
  TSpellfm& window() { return window_; }
  TSpellfm* operator->() { return &window_; }
  QString path() const { return file_.path(); }
  QString pathOf(const QString& name) const { return file_.pathOf(name); }
  RecordingErrorBox& errorBox() { return errorBox_; }
  ScriptedOpenFileDialog& dialog() { return dialog_; }

 private:
  SpellFile file_;
  ScriptedOpenFileDialog dialog_;
  RecordingErrorBox errorBox_;
  TSpellfm window_;
};

}  // namespace

class ListReloadTest : public QObject {
  Q_OBJECT

 private slots:
  void aFileWrittenAgainIsShownAfresh_data() {
    QTest::addColumn<bool>("byRename");
    QTest::newRow("written in place") << false;
    QTest::newRow("replaced by a rename") << true;
  }
  void aFileWrittenAgainIsShownAfresh() {
    QFETCH(bool, byRename);
    WatchedWindow watched;
    const auto save = [&](const QByteArray& bytes) {
      byRename ? replaceFile(watched.path(), bytes) : writeFile(watched.path(), bytes);
    };
    save(kSaved);
    QTRY_COMPARE_WITH_TIMEOUT(resultLines(watched.window()), linesOf(kSaved), kShownWithinMs);
    // The watch holds on to the file under its name, also after a rename over it.
    save(kSpells);
    QTRY_COMPARE_WITH_TIMEOUT(resultLines(watched.window()), linesOf(kSpells), kShownWithinMs);
    QCOMPARE(watched->Statuspanel->text(), QStringLiteral("Statuspanel"));
    QCOMPARE(watched->windowTitle(), QStringLiteral("Quorvane"));
    QVERIFY(watched.errorBox().shown.empty());
  }

  void withAutoUpdateAReloadRunsTheCurrentSearch() {
    WatchedWindow watched;
    clickCaption(watched->cbAutoUpdate);
    QTest::keyClicks(watched->NameEdit, "fire");
    QCOMPARE(watched->Statuspanel->text(), QStringLiteral("There were 2 hits"));
    writeFile(watched.path(), kSaved);
    QTRY_COMPARE_WITH_TIMEOUT(watched->Statuspanel->text(), QStringLiteral("There were 2 hits"), kShownWithinMs);
    QTRY_COMPARE_WITH_TIMEOUT(resultLines(watched.window()), (QStringList{"Fireball,12,ElFi Co", "Firestorm,40,ElFi"}),
                              kShownWithinMs);
  }

  // With or without Auto-Update, the status line tells what the results area shows: the search
  // last shown runs again on the new lines; before any search, every line shows.
  void aReloadRunsTheSearchLastShownAgain_data() {
    QTest::addColumn<bool>("autoUpdate");
    QTest::newRow("Auto-Update unticked") << false;
    QTest::newRow("Auto-Update ticked") << true;
  }
  void aReloadRunsTheSearchLastShownAgain() {
    QFETCH(bool, autoUpdate);
    WatchedWindow watched;
    if (autoUpdate) clickCaption(watched->cbAutoUpdate);
    QTest::keyClicks(watched->NameEdit, "fire");
    QTest::mouseClick(watched->Button1, Qt::LeftButton);
    QCOMPARE(watched->Statuspanel->text(), QStringLiteral("There were 2 hits"));
    // A bound changed afterwards runs no search, and so counts from the next one.
    watched->MaxPoints->setValue(20);
    writeFile(watched.path(), kSaved + "Fire Ring,35,ElFi\n");
    QTRY_COMPARE_WITH_TIMEOUT(resultLines(watched.window()),
                              (QStringList{"Fire Ring,35,ElFi", "Fireball,12,ElFi Co", "Firestorm,40,ElFi"}),
                              kShownWithinMs);
    QCOMPARE(watched->Statuspanel->text(), QStringLiteral("There were 3 hits"));
  }

  void aReloadBeforeAnySearchShowsEveryLine() {
    WatchedWindow watched;
    clickCaption(watched->cbAutoUpdate);
    writeFile(watched.path(), kSaved);
    QTRY_COMPARE_WITH_TIMEOUT(resultLines(watched.window()), linesOf(kSaved), kShownWithinMs);
    QCOMPARE(watched->Statuspanel->text(), QStringLiteral("Statuspanel"));
  }

  // A file still changing while a reload reads it is not shown half-written: the reload starts
  // over once the file is quiet again, and shows it once it has settled, with nothing said.
  void aFileChangingWhileItIsReloadedIsShownOnceItSettles() {
    WatchedWindow watched;
    const ShownLists shown(watched.window());
    const QByteArray written = "Half Written,1,x\n";
    const QByteArray settled = kSaved + written.repeated(3);
    {
      const test::FaultyFile growing(QFile::encodeName(watched.path()).toStdString(),
                                     test::FaultyFile::GrowsWhileRead{1, written.toStdString(), settled.size()});
      writeFile(watched.path(), kSaved);
      QTRY_COMPARE_WITH_TIMEOUT(resultLines(watched.window()), linesOf(settled), kShownWithinMs);
    }
    QVERIFY(watched.errorBox().shown.empty());
    // The settled list may be painted a moment after it is there.
    QTRY_COMPARE_WITH_TIMEOUT(shown.lists, (QList<QStringList>{linesOf(kSpells), linesOf(settled)}), kShownWithinMs);
  }

  // A file that keeps changing whenever it is read is told once, and the list shown stays.
  void aFileThatNeverSettlesIsToldOnceAndItsListStays() {
    WatchedWindow watched;
    const test::FaultyFile growing(QFile::encodeName(watched.path()).toStdString(),
                                   test::FaultyFile::GrowsWhileRead{1, "Half Written,1,x\n", off_t{1} << 20});
    writeFile(watched.path(), kSaved);
    QTRY_COMPARE_WITH_TIMEOUT(watched.errorBox().shown.size(), std::size_t{1}, kShownWithinMs);
    QCOMPARE(watched.errorBox().shown.front().text,
             "Cannot read all of file " + watched.path() + ": it changed while it was read.");
    QTest::qWait(2 * kSettleMs);
    QCOMPARE(watched.errorBox().shown.size(), std::size_t{1});
    QCOMPARE(resultLines(watched.window()), linesOf(kSpells));
  }

  void aFileSavedManyTimesInASecondIsReloadedOnceItIsQuiet() {
    WatchedWindow watched;
    LoadCounter loads;
    QByteArray bytes = kSaved;
    for (int i = 0; i < 10; ++i) {
      bytes += "Spark " + QByteArray::number(i) + ",1,ElFi\n";
      writeFile(watched.path(), bytes);
      QTest::qWait(30);
    }
    QTRY_COMPARE_WITH_TIMEOUT(resultLines(watched.window()), linesOf(bytes), kShownWithinMs);
    QTest::qWait(kSettleMs);
    QCOMPARE(loads.count, 1);
  }

  // A save while the list is being loaded, after its file was read, is seen once the load is done.
  void aFileSavedWhileItLoadsIsShownAsSavedLast() {
    WatchedWindow watched;
    const QByteArray last = "Last Word,1,x\n" + kSaved;
    // The second read finds the end of the file.
    const test::FaultyFile held(QFile::encodeName(watched.path()).toStdString(), test::FaultyFile::HeldAtRead{2});
    writeFile(watched.path(), kSaved);
    QTRY_VERIFY_WITH_TIMEOUT(test::FaultyFile::readHeld(), kShownWithinMs);
    writeFile(watched.path(), last);
    // Longer than the quiet time: the watch sees the change while the load runs.
    QTest::qWait(kSettleMs);
    test::FaultyFile::letReadOn();
    QTRY_COMPARE_WITH_TIMEOUT(resultLines(watched.window()), linesOf(last), kShownWithinMs);
  }

  // A save while the dialog asks for another list is seen once the dialog is cancelled.
  void aFileSavedWhileTheDialogAsksIsShownAfterwards() {
    const SpellFile file;
    WaitingDialog dialog(file.path());
    RecordingErrorBox errorBox;
    TSpellfm window(dialog, errorBox);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    dialog.meanwhile = [&] {
      writeFile(file.path(), kSaved);
      QTest::qWait(kSettleMs);
    };
    QTest::keyClick(window.NameEdit, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(dialog.asked, 2);
    QTRY_COMPARE_WITH_TIMEOUT(resultLines(window), linesOf(kSaved), kShownWithinMs);
  }

  void changesBesideTheFileLoadNothing() {
    WatchedWindow watched;
    LoadCounter loads;
    writeFile(watched.pathOf("other.txt"), kSaved);
    replaceFile(watched.pathOf("other.txt"), kSpells);
    QTest::qWait(kSettleMs);
    QCOMPARE(loads.count, 0);
  }

  // Files that keep coming and going beside the list, as downloads and editors' swap files do, do
  // not keep a save of the list from being shown.
  void aSaveIsShownWhileFilesBesideItKeepChanging() {
    WatchedWindow watched;
    writeFile(watched.path(), kSaved);
    for (int step = 0; step < kShownWithinMs / 100 && resultLines(watched.window()) != linesOf(kSaved); ++step) {
      replaceFile(watched.pathOf("download.txt"), QByteArray::number(step));
      QTest::qWait(100);
    }
    QCOMPARE(resultLines(watched.window()), linesOf(kSaved));
  }

  // Its lines stay, the user is told once, and the file is shown again once it is back.
  void aFileThatVanishesLeavesTheLinesAndIsToldOnce() {
    WatchedWindow watched;
    QVERIFY(QFile::remove(watched.path()));
    QTRY_COMPARE_WITH_TIMEOUT(watched.errorBox().shown.size(), std::size_t{1}, kShownWithinMs);
    QCOMPARE(watched.errorBox().shown.front().text, "Cannot open file " + watched.path() + ".");
    QCOMPARE(resultLines(watched.window()), linesOf(kSpells));
    QCOMPARE(watched->Statuspanel->text(), QStringLiteral("Statuspanel"));
    QCOMPARE(watched->windowTitle(), QStringLiteral("Quorvane"));

    // More changes in its folder tell nothing more while it cannot be read, also when something
    // else takes its name.
    writeFile(watched.pathOf("other.txt"), kSaved);
    QVERIFY(QFile::remove(watched.pathOf("other.txt")));
    QVERIFY(QDir().mkdir(watched.path()));
    QTest::qWait(kSettleMs);
    QVERIFY(QDir().rmdir(watched.path()));
    QTest::qWait(kSettleMs);
    QCOMPARE(watched.errorBox().shown.size(), std::size_t{1});
    QTest::keyClicks(watched->NameEdit, "fire");
    QTest::mouseClick(watched->Button1, Qt::LeftButton);
    QCOMPARE(resultLines(watched.window()), (QStringList{"Fireball,12,ElFi Co", "Wildfire,30,ElFi Pm"}));
    clickCaption(watched->cbAutoUpdate);

    replaceFile(watched.path(), kSaved);
    QTRY_COMPARE_WITH_TIMEOUT(resultLines(watched.window()), (QStringList{"Fireball,12,ElFi Co", "Firestorm,40,ElFi"}),
                              kShownWithinMs);

    // Once shown again, its next disappearance is told again.
    QVERIFY(QFile::remove(watched.path()));
    QTRY_COMPARE_WITH_TIMEOUT(watched.errorBox().shown.size(), std::size_t{2}, kShownWithinMs);
  }

  // A folder on the list's path deleted and made again, or renamed and replaced, is followed to
  // the list at the same path: the list gone is told once, the new one there is shown, and so is
  // each save of it after.
  void aListIsFollowedWhereverItsFolderGoes_data() {
    QTest::addColumn<bool>("renamed");
    QTest::newRow("deleted and made again") << false;
    QTest::newRow("renamed and replaced") << true;
  }
  void aListIsFollowedWhereverItsFolderGoes() {
    QFETCH(bool, renamed);
    const QTemporaryDir top;
    const QString folder = top.filePath(QStringLiteral("lists"));
    const QString list = folder + QStringLiteral("/list.txt");
    QVERIFY(QDir().mkdir(folder));
    writeFile(list, kSpells);
    WatchedWindow watched(QFile::encodeName(list));
    QCOMPARE(resultLines(watched.window()), linesOf(kSpells));
    if (renamed) {
      QVERIFY(QDir().rename(folder, folder + QStringLiteral(".old")));
    } else {
      QVERIFY(QDir(folder).removeRecursively());
    }
    QTRY_COMPARE_WITH_TIMEOUT(watched.errorBox().shown.size(), std::size_t{1}, kShownWithinMs);
    QCOMPARE(watched.errorBox().shown.front().text, "Cannot open file " + list + ".");
    QVERIFY(QDir().mkdir(folder));
    QByteArray saved = kSaved;
    writeFile(list, saved);
    QTRY_COMPARE_WITH_TIMEOUT(resultLines(watched.window()), linesOf(saved), kShownWithinMs);
    for (int save = 0; save < 3; ++save) {
      saved += "Spark " + QByteArray::number(save) + ",1,ElFi\n";
      save % 2 == 0 ? writeFile(list, saved) : replaceFile(list, saved);
      QTRY_COMPARE_WITH_TIMEOUT(resultLines(watched.window()), linesOf(saved), kShownWithinMs);
    }
    QCOMPARE(watched.errorBox().shown.size(), std::size_t{1});
  }

  // A list whose name, or its folder's, is no UTF-8 is watched by the bytes of its path: written in
  // place or replaced, it is shown afresh.
  void aListWhoseNameIsNoUtf8IsFollowed_data() {
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("the file's name") << QByteArray() << QByteArray("caf\xe9.txt");
    QTest::newRow("its folder's name") << QByteArray("d\xe9") << QByteArray("list.txt");
  }
  void aListWhoseNameIsNoUtf8IsFollowed() {
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, name);
    const QTemporaryDir top;
    QByteArray inside = QFile::encodeName(top.path());
    if (!folder.isEmpty()) {
      inside += '/' + folder;
      QVERIFY(::mkdir(inside.constData(), 0700) == 0);
    }
    const QByteArray list = inside + '/' + name;
    // The toolkit's removal of the folder cannot spell these names: they go first.
    const auto removeThem = qScopeGuard([&] {
      ::unlink(list.constData());
      ::unlink((list + ".new").constData());
      if (!folder.isEmpty()) ::rmdir(inside.constData());
    });
    writeBytes(list, kSpells);
    WatchedWindow watched(list);
    QCOMPARE(resultLines(watched.window()), linesOf(kSpells));
    writeBytes(list, kSaved);
    QTRY_COMPARE_WITH_TIMEOUT(resultLines(watched.window()), linesOf(kSaved), kShownWithinMs);
    writeBytes(list + ".new", kSpells);
    QVERIFY(::rename((list + ".new").constData(), list.constData()) == 0);
    QTRY_COMPARE_WITH_TIMEOUT(resultLines(watched.window()), linesOf(kSpells), kShownWithinMs);
    QVERIFY(watched.errorBox().shown.empty());
  }

  void aListOpenedLaterIsWatchedInPlaceOfTheFirst() {
    WatchedWindow watched;
    writeFile(watched.pathOf("other.txt"), kSaved);
    watched.dialog().answerFromNowOn(watched.pathOf("other.txt"));
    QTest::keyClick(watched->NameEdit, Qt::Key_O, Qt::ControlModifier);
    QTRY_COMPARE(resultLines(watched.window()), linesOf(kSaved));

    LoadCounter loads;
    writeFile(watched.path(), "Nothing,1,x\n");
    QTest::qWait(kSettleMs);
    QCOMPARE(loads.count, 0);
    writeFile(watched.pathOf("other.txt"), kSpells);
    QTRY_COMPARE_WITH_TIMEOUT(resultLines(watched.window()), linesOf(kSpells), kShownWithinMs);
  }
};

QUORVANE_WINDOW_TEST_MAIN(ListReloadTest)
#include "list_reload_test.moc"
