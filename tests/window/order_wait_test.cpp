// A search that waits for its order, worked out on worker threads after a load, shows that it
// waits, and a close meanwhile ends it at once.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <string>

#include "quorvane/search.h"
#include "ui/panel.h"
#include "ui/radio_group.h"
#include "ui/results_view/results_view.h"
#include "window_fixture.h"
#include "window_test_main.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Lines enough that their points order, worked out after the alphabetical one on the one core the
// test has, is not ready for a while after the load ends.
constexpr int kLines = 2'000'000;

QByteArray manySpells() {
  std::string spells;
  for (int line = 0; line < kLines; ++line) {
    spells +=
        "Spell " + std::to_string(std::int64_t{line} * 7919 % kLines) + ',' + std::to_string(line % 200) + ",al\n";
  }
  return QByteArray::fromStdString(spells);
}

// The text of the window that shows a wait, or nothing when none shows.
QString waitShown() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* wait = qobject_cast<QProgressDialog*>(top);
    if (wait != nullptr && wait->isVisible()) return wait->findChild<QLabel*>()->text();
  }
  return {};
}

// Whether a window is shown that keeps the program running once the main window is closed.
bool aWindowKeepsTheProgram() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->isVisible() && top->testAttribute(Qt::WA_QuitOnClose)) return true;
  }
  return false;
}

// The main window on many spells, every wait shown at once, shown and switched to points order.
struct WindowInPointsOrder {
  WindowInPointsOrder() {
    window.show();
    if (!QTest::qWaitForWindowActive(&window)) qFatal("the window did not become active");
    clickCaption(window.SortBy->item(1));
  }

  const SpellFile file{manySpells()};
  ScriptedOpenFileDialog dialog{file.path()};
  RecordingErrorBox errorBox;
  TSpellfm window{dialog, errorBox, std::chrono::milliseconds(0)};
};

}  // namespace

class OrderWaitTest : public QObject {
  Q_OBJECT

 private slots:
  // As under `taskset -c 0`: the orders' threads share one core.
  void initTestCase() { QVERIFY(keepToOneCore()); }

  void aSearchThatWaitsForItsOrderShowsItAndACloseEndsIt_data() {
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("status");
    QTest::newRow("the order comes") << false << "There were 2000000 hits";
    QTest::newRow("the window is closed meanwhile") << true << "Statuspanel";
  }
  void aSearchThatWaitsForItsOrderShowsItAndACloseEndsIt() {
    QFETCH(bool, closed);
    QFETCH(QString, status);
    WindowInPointsOrder shown;
    TSpellfm& window = shown.window;

    QString seen;
    bool keptAfterClose = false;
    QString typedWhileWaiting;
    QTimer::singleShot(0, [&] {
      seen = waitShown();
      if (!closed) {
        QTest::keyClicks(window.NameEdit, QStringLiteral("fi"));
        typedWhileWaiting = window.NameEdit->text();
        return;
      }
      window.close();
      keptAfterClose = aWindowKeepsTheProgram();
    });
    QTest::mouseClick(window.Button1, Qt::LeftButton);
    QCOMPARE(seen, QStringLiteral("Sorting the spells by points"));
    QCOMPARE(waitShown(), QString());
    QCOMPARE(window.isVisible(), !closed);
    QVERIFY2(!keptAfterClose, "the wait window keeps the program running after its main window closed");
    QCOMPARE(window.Statuspanel->text(), status);
    QVERIFY(shown.errorBox.shown.empty());
    // What was typed meanwhile reaches the name edit once the search is over.
    QCOMPARE(typedWhileWaiting, QString());
    if (!closed) QTRY_COMPARE(window.NameEdit->text(), QStringLiteral("fi"));
  }

  // Right after the load, a search of few hits in points order, which is still being worked out,
  // sorts them on its own: no wait shows, and they come as the whole order lists them.
  void aSearchOfFewHitsWaitsForNoOrder() {
    WindowInPointsOrder shown;
    TSpellfm& window = shown.window;
    QTest::keyClicks(window.NameEdit, QStringLiteral("spell 1999"));
    // Seen only where the search runs events while it waits.
    bool ranEvents = false;
    QTimer::singleShot(0, [&] { ranEvents = true; });
    QTest::mouseClick(window.Button1, Qt::LeftButton);
    QVERIFY2(!ranEvents, "the search waited for its order");
    QCOMPARE(window.Statuspanel->text(), QStringLiteral("There were 1111 hits"));

    Search ordered;
    ordered.load(shown.file.path().toStdString());
    ordered.order(SortOrder::Points);
    const HitLines expected = ordered.RunSearch(window.criteria());
    QCOMPARE(window.ResultsMemo->lineCount(), static_cast<qsizetype>(expected.count()));
    std::string scratch;
    for (std::size_t i = 0; i < expected.count(); ++i) {
      QCOMPARE(window.ResultsMemo->lineText(static_cast<qsizetype>(i)),
               QString::fromStdString(std::string(ordered.hitLine(expected.lines[i], expected.order, scratch))));
    }
    QVERIFY(shown.errorBox.shown.empty());
  }
};

QUORVANE_WINDOW_TEST_MAIN(OrderWaitTest)
#include "order_wait_test.moc"
