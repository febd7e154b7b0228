// Hits whose order, worked out on worker threads after a load, is not ready yet: those shown before
// it read as it lists them, and what waits for it shows that it waits, and a close meanwhile ends
// it at once.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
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

  // The hits of `criteria` once their order is worked out, and the text of one, from a search of
  // its own, loaded once the window has searched.
  HitLines orderedHits(const SearchCriteria& criteria) {
    if (ordered.spellLines().empty()) ordered.load(file.path().toStdString());
    return ordered.RunSearch(criteria);
  }
  QString hitText(const HitLines& hits, qsizetype index) const {
    std::string scratch;
    return QString::fromStdString(
        std::string(ordered.hitLine(hits.lines[static_cast<std::size_t>(index)], hits.order, scratch)));
  }

  const SpellFile file{manySpells()};
  ScriptedOpenFileDialog dialog{file.path()};
  RecordingErrorBox errorBox;
  TSpellfm window{dialog, errorBox, std::chrono::milliseconds(0)};
  Search ordered;
};

// Whether what `act` starts waits for an order: only a wait runs events meanwhile.
bool searchWaits(const std::function<void()>& act) {
  bool ranEvents = false;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ranEvents = true; });
  timer.start(0);
  act();
  return ranEvents;
}

// The results area reads every hit of `criteria`, the window's by default, as their order lists them.
void expectTheWholeOrder(WindowInPointsOrder& shown, std::optional<SearchCriteria> criteria = std::nullopt) {
  const HitLines expected = shown.orderedHits(criteria.value_or(shown.window.criteria()));
  const ui::ResultsView& results = *shown.window.ResultsMemo;
  QCOMPARE(results.lineCount(), static_cast<qsizetype>(expected.count()));
  for (qsizetype line = 0; line < results.lineCount(); ++line) {
    if (results.lineText(line) != shown.hitText(expected, line)) {
      QFAIL(qPrintable(QStringLiteral("line %1 reads %2, not %3")
                           .arg(line)
                           .arg(results.lineText(line), shown.hitText(expected, line))));
    }
  }
}

}  // namespace

class OrderWaitTest : public QObject {
  Q_OBJECT

 private slots:
  // As under `taskset -c 0`: the orders' threads share one core.
  void initTestCase() { QVERIFY(keepToOneCore()); }

  // Hits shown before their order is worked out come at once; a key in the results area, which may
  // reach any of them, waits for the order, shows that it waits, and a close meanwhile ends it.
  void inputToHitsAwaitingTheirOrderWaitsForItAndACloseEndsIt_data() {
    QTest::addColumn<bool>("closed");
    QTest::newRow("the order comes") << false;
    QTest::newRow("the window is closed meanwhile") << true;
  }
  void inputToHitsAwaitingTheirOrderWaitsForItAndACloseEndsIt() {
    QFETCH(bool, closed);
    WindowInPointsOrder shown;
    TSpellfm& window = shown.window;
    QVERIFY(!searchWaits([&] { QTest::mouseClick(window.Button1, Qt::LeftButton); }));
    QCOMPARE(window.Statuspanel->text(), QStringLiteral("There were 2000000 hits"));
    const SearchCriteria searched = window.criteria();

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
    QTest::keyClick(window.ResultsMemo, Qt::Key_PageDown);
    QCOMPARE(seen, QStringLiteral("Sorting the spells by points"));
    QCOMPARE(waitShown(), QString());
    QCOMPARE(window.isVisible(), !closed);
    QVERIFY2(!keptAfterClose, "the wait window keeps the program running after its main window closed");
    QVERIFY(shown.errorBox.shown.empty());
    // What was typed meanwhile reaches the name edit once the wait is over.
    QCOMPARE(typedWhileWaiting, QString());
    if (closed) return;
    QTRY_COMPARE(window.NameEdit->text(), QStringLiteral("fi"));
    // The key moved the caret a page down the whole order.
    QVERIFY(window.ResultsMemo->control().textCursorPosition().line > 0);
    expectTheWholeOrder(shown, searched);
  }

  // Hits typed for right after the load, too many to be sorted on their own at once, come with
  // their count and read, from the first line to the last, as they do once their order is worked
  // out: the ends at once, a scroll before the order comes once it has, and a key typed meanwhile
  // searches on.
  void hitsShownBeforeTheirOrderReadAsTheWholeOrder() {
    WindowInPointsOrder shown;
    TSpellfm& window = shown.window;
    clickCaption(window.cbAutoUpdate);
    QVERIFY(!searchWaits([&] { QTest::keyClicks(window.NameEdit, QStringLiteral("spell 1")); }));
    const SearchCriteria typed = window.criteria();
    const QString status = window.Statuspanel->text();
    const qsizetype count = window.ResultsMemo->lineCount();
    const QStringList ends = {window.ResultsMemo->lineText(0), window.ResultsMemo->lineText(1),
                              window.ResultsMemo->lineText(count - 1)};
    QVERIFY(!searchWaits([&] { QTest::keyClick(window.NameEdit, Qt::Key_9); }));

    QWheelEvent down(QPointF(10, 10), window.ResultsMemo->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window.ResultsMemo->viewport(), &down);
    QCOMPARE(window.ResultsMemo->verticalScrollBar()->value(), 3);
    expectTheWholeOrder(shown);

    const HitLines expected = shown.orderedHits(typed);
    QCOMPARE(status, QString::fromStdString(statusText(expected.count())));
    QCOMPARE(count, static_cast<qsizetype>(expected.count()));
    QCOMPARE(ends,
             (QStringList{shown.hitText(expected, 0), shown.hitText(expected, 1), shown.hitText(expected, count - 1)}));
    QVERIFY(shown.errorBox.shown.empty());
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

    expectTheWholeOrder(shown);
    QVERIFY(shown.errorBox.shown.empty());
  }
};

QUORVANE_WINDOW_TEST_MAIN(OrderWaitTest)
#include "order_wait_test.moc"
