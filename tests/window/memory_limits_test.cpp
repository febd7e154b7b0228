// The program under an address-space limit, as `prlimit --as` sets one, each case in a child
// process of its own. This test program paints nothing itself, so that the child inherits no
// thread of the toolkit's that the fork has left behind.

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "child_process.h"
#include "quorvane/memory_room.h"
#include "quorvane/worker_pool.h"
#include "ui/panel.h"
#include "ui/radio_group.h"
#include "ui/results_view/results_view.h"
#include "ui/spin_edit.h"
#include "window/program.h"
#include "window_fixture.h"
#include "window_test_main.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

// What a child may map beyond what the test program has mapped when it forks.
constexpr std::uintmax_t kRoom = 256u << 20;
// Memory is taken in pieces small enough to come from the program's own heap, all but kLeftFree.
constexpr std::size_t kTakenPiece = 64 << 10;
constexpr std::size_t kLeftFree = 256 << 10;
// The stacks of a search's worker threads, of the load's and of the thread that loads a list,
// which a load starts before it checks the memory a file needs: as many as the orders' threads
// twice, and one more.
std::uintmax_t roomForALoadsThreads() {
  return 2 * stacksOfTheOrdersThreads() + stacksOfTheOrdersThreads() / defaultWorkerThreads();
}
// Room the toolkit's painting threads find again once the memory taken is given back: what is
// taken beyond the heap the program had goes back to the system when it is freed.
constexpr std::uintmax_t kRoomForTheToolkitsThreads = 64u << 20;

// A file of lines of 4 bytes that does not fit in kRoom once its lines are ordered, searched and
// shown, though it fits in it as read.
QByteArray shortLinesTooManyForTheRoom() {
  const std::uintmax_t lines = (kRoom * 17 / 16 - kBytesForFirstFill) / (4 * kBytesHeldPerFileByte + kBytesHeldPerLine);
  return QByteArray("a,1\n").repeated(static_cast<qsizetype>(lines));
}

// A file of short lines that takes most of `room` at its costliest, but no more than it; a second
// list of it does not fit beside the first.
QByteArray linesTakingMostOf(std::uintmax_t room) {
  const QByteArray line = "Spell 01,1\n";
  const std::uintmax_t lines = (room / 100 * 86 - kBytesForFirstFill) /
                               (static_cast<std::uintmax_t>(line.size()) * kBytesHeldPerFileByte + kBytesHeldPerLine);
  return line.repeated(static_cast<qsizetype>(lines));
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
    qFatal("cannot write a test file");
}

// Runs `body` in a child process limited to kRoom more; the empty text when all held, else what
// went wrong.
QString underTheLimit(const std::function<QString()>& body) {
  return QString::fromStdString(test::inChildProcess([&] {
    if (std::string failed = test::limitAddressSpace(kRoom); !failed.empty()) return failed;
    return body().toStdString();
  }));
}

QString differs(const char* what, const QStringList& actual, const QStringList& expected) {
  if (actual == expected) return {};
  return QStringLiteral("%1: [%2], not [%3]; ").arg(what, actual.join(u'|').left(300), expected.join(u'|'));
}

}  // namespace

class MemoryLimitsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    if (!test::kAddressSpaceCanBeLimited) QSKIP("no address-space limit under AddressSanitizer");
  }

  // The program starts, shows what it could load or the design-time lines, searches and ends as
  // without the limit.
  void startingUnderALimit_data() {
    QTest::addColumn<QByteArray>("spells");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("error");
    QTest::newRow("a file that fits") << kSpells << linesOf(kSpells) << "There were 9 hits" << QString();
    QTest::newRow("a file whose lines would not fit")
        << shortLinesTooManyForTheRoom() << kDesignLines << "There were 0 hits"
        << "Cannot read all of file %1: there is not enough memory to hold it.";
  }
  void startingUnderALimit() {
    QFETCH(QByteArray, spells);
    QFETCH(QStringList, shown);
    QFETCH(QString, status);
    QFETCH(QString, error);
    const SpellFile file(spells);
    const QStringList errors = error.isEmpty() ? QStringList() : QStringList{error.arg(file.path())};
    const QString failed = underTheLimit([&] {
      ScriptedOpenFileDialog dialog(file.path());
      RecordingErrorBox errorBox;
      QString seen = QStringLiteral("the window was never shown; ");
      QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
          auto* window = qobject_cast<TSpellfm*>(top);
          if (window == nullptr || !window->isVisible()) continue;
          seen = differs("shown", resultLines(*window), shown);
          QTest::mouseClick(window->Button1, Qt::LeftButton);
          seen += differs("status", {window->Statuspanel->text()}, {status});
          window->close();
        }
      });
      const int exitCode = runProgram(dialog, errorBox);
      QStringList told;
      for (const RecordingErrorBox::Shown& shownBox : errorBox.shown) told << shownBox.text;
      return seen + differs("error boxes", told, errors) +
             (exitCode == 0 ? QString() : QStringLiteral("exit code %1").arg(exitCode));
    });
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
  }

  // Under a limit that holds the list shown but not a second one beside it, a reload of its file
  // says so, the list shown stays, and the window goes on with it.
  void aReloadThatCannotFitBesideTheListShownKeepsItAndSaysWhy() {
    const QString failed = underTheLimit([&] {
      WindowFixture started;
      started.show();
      TSpellfm& window = started.window();
      // What the window leaves, less what a load's threads take before its memory check.
      const QByteArray spells = linesTakingMostOf(memoryRoom() - roomForALoadsThreads());
      const QString path = started.path(QStringLiteral("big.txt"));
      writeFile(path, spells);
      started.dialog().answerFromNowOn(path);
      QTest::keyClick(window.NameEdit, Qt::Key_O, Qt::ControlModifier);
      const std::vector<RecordingErrorBox::Shown>& told = started.errorBox().shown;
      const auto showsTheList = [&] { return window.ResultsMemo->lineText(0) == QStringLiteral("Spell 01,1"); };
      for (int wait = 0; wait < 400 && told.empty() && !showsTheList(); ++wait) QTest::qWait(50);
      if (!told.empty()) return QStringLiteral("the list did not load: ") + told.front().text;

      writeFile(path, "Unique,1,x\n" + spells);
      for (int wait = 0; wait < 400 && told.empty(); ++wait) QTest::qWait(50);
      QStringList texts;
      for (const RecordingErrorBox::Shown& shownBox : told) texts << shownBox.text;
      QString seen = differs("error boxes", texts,
                             {"Cannot read all of file " + path +
                              ": there is not enough memory to hold it beside the list shown, which stays as it was."});
      seen += differs("shown", {window.ResultsMemo->lineText(0)}, {QStringLiteral("Spell 01,1")});
      QTest::keyClicks(window.NameEdit, "unique");
      QTest::mouseClick(window.Button1, Qt::LeftButton);
      seen += differs("search", {window.Statuspanel->text()}, {QStringLiteral("There were 0 hits")});
      return seen;
    });
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
  }

  // Once the window shows its file and both orders are worked out, the address space is limited to
  // what is mapped and kRoomForTheToolkitsThreads more, and all of it that is free is taken but for
  // kLeftFree. A search whose hits need more (every line but one, the headings without points
  // kept by a lowest bound the last line is below: their line numbers alone take 400 kB, where
  // every line would be the order itself) stops with the error box; once memory is given back, the
  // window goes on as before.
  void aSearchThatRunsOutOfMemoryIsToldAndTheWindowStaysUsable() {
    const QByteArray spells = QByteArray("Heading\n").repeated(100'000) + "Unique,1,x\n";
    const QString failed = underTheLimit([&] {
      WindowFixture started(spells);
      started.show();
      TSpellfm& window = started.window();
      clickCaption(window.SortBy->item(1));
      QTest::keyClicks(window.NameEdit, "unique");
      QTest::mouseClick(window.Button1, Qt::LeftButton);
      QString seen = differs("orders", {window.Statuspanel->text()}, {QStringLiteral("There were 1 hits")});

      if (std::string limited = test::limitAddressSpace(kRoomForTheToolkitsThreads); !limited.empty()) {
        return QString::fromStdString(limited);
      }
      {
        // The toolkit paints on threads of its own and waits for ever for one it cannot start, so
        // nothing is painted while the memory is taken.
        window.setUpdatesEnabled(false);
        std::vector<std::unique_ptr<char[]>> taken;
        try {
          for (;;) taken.push_back(std::make_unique<char[]>(kTakenPiece));
        } catch (const std::bad_alloc&) {
        }
        taken.resize(taken.size() - std::min(taken.size(), kLeftFree / kTakenPiece));

        window.NameEdit->clear();
        window.MinPoints->setValue(2);
        QTest::mouseClick(window.Button1, Qt::LeftButton);
        QStringList told;
        for (const RecordingErrorBox::Shown& shownBox : started.errorBox().shown) told << shownBox.text;
        seen += differs("error boxes", told, {QStringLiteral("There is not enough memory to finish this.")});
        seen += differs("status", {window.Statuspanel->text()}, {QStringLiteral("There were 1 hits")});
      }
      window.setUpdatesEnabled(true);

      window.MinPoints->setValue(0);
      QTest::keyClicks(window.NameEdit, "unique");
      QTest::mouseClick(window.Button1, Qt::LeftButton);
      seen += differs("next search", resultLines(window), {QStringLiteral("1,Unique,x")});
      QTest::mouseClick(window.Button2, Qt::LeftButton);
      seen += differs("categories", {window.Button2->text()}, {QStringLiteral("Show categories")});
      return seen;
    });
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
  }
};

QUORVANE_WINDOW_TEST_MAIN(MemoryLimitsTest)
#include "memory_limits_test.moc"
