// Which user actions start a search, with "Auto-Update" ticked and unticked, and the handlers'
// effects on the window.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <new>
#include <stdexcept>
#include <utility>

#include "ui/panel.h"
#include "ui/radio_group.h"
#include "ui/results_view/results_view.h"
#include "ui/spin_edit.h"
#include "window_fixture.h"
#include "window_test_main.h"

using namespace quorvane;
using namespace quorvane::test;

using Action = std::function<void(TSpellfm&)>;
// Sends mouse and key events to a shown window and reads the outcome from its status text and
// results area. The action table holds pairs of callables, which need a metatype to pass through
// Qt's test data: the first brings the window into a state, the second is the action under test. A
// status text still at its starting value means that no search has run, so each test builds
// windows of its own. The last test throws from inside event delivery and then uses the same
// window again.
Q_DECLARE_METATYPE(Action)

namespace {

const QString kNoSearchYet = QStringLiteral("Statuspanel");

void nothing(TSpellfm&) {}

// Aims 6 pixels in from the left edge at half height, so that the click lands on the box itself;
// clicks on the caption are separate cases in the table.
void clickIndicator(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Cannot tell a second search from the first: once a count has replaced the starting text, this
// stays true for that window.
bool searched(const TSpellfm& window) { return window.Statuspanel->text() != kNoSearchYet; }

// Makes the first resize of a widget fail as `fail` does.
class FailOnResize : public QObject {
 public:
  FailOnResize(QWidget& widget, std::function<void()> fail) : fail_(std::move(fail)) {
    widget.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // The callable is taken out of `fail_` before it runs. It leaves by an exception, so clearing
    // the member afterwards would never happen and later resizes would fail as well.
    if (event->type() == QEvent::Resize && fail_) std::exchange(fail_, nullptr)();
    // False passes the event on to the widget, so apart from the one failing resize it behaves as
    // usual.
    return false;
  }

 private:
  std::function<void()> fail_;
};

}  // namespace

class EventsTest : public QObject {
  Q_OBJECT

 private slots:
  void actionsSearchOnlyWithAutoUpdate_data() {
    QTest::addColumn<Action>("prepare");
    QTest::addColumn<Action>("act");
    QTest::addColumn<bool>("searchesWithAutoUpdate");

    QTest::newRow("typing a name") << Action(nothing)
                                   << Action([](TSpellfm& w) { QTest::keyClicks(w.NameEdit, "fire"); }) << true;
    // "fire" is typed while preparing, when Auto-Update is still off, so a search can come only
    // from the Backspace that leaves "fir".
    QTest::newRow("deleting from the name")
        << Action([](TSpellfm& w) { QTest::keyClicks(w.NameEdit, "fire"); })
        << Action([](TSpellfm& w) { QTest::keyClick(w.NameEdit, Qt::Key_Backspace); }) << true;
    QTest::newRow("pasting into the name")
        << Action([](TSpellfm&) { QGuiApplication::clipboard()->setText(QStringLiteral("ball")); })
        << Action([](TSpellfm& w) { QTest::keyClick(w.NameEdit, Qt::Key_V, Qt::ControlModifier); }) << true;
    // Left and Shift+Home move the caret and select "fir", but the text stays "fire"; a search
    // here would mean that caret or selection changes are taken for edits.
    QTest::newRow("moving the caret in the name")
        << Action([](TSpellfm& w) { QTest::keyClicks(w.NameEdit, "fire"); }) << Action([](TSpellfm& w) {
             QTest::keyClick(w.NameEdit, Qt::Key_Left);
             QTest::keyClick(w.NameEdit, Qt::Key_Home, Qt::ShiftModifier);
           })
        << false;
    QTest::newRow("typing codes") << Action(nothing)
                                  << Action([](TSpellfm& w) { QTest::keyClicks(w.CategoryEdit, "ne"); }) << true;
    QTest::newRow("clicking Points") << Action(nothing) << Action([](TSpellfm& w) { clickCaption(w.SortBy->item(1)); })
                                     << true;
    QTest::newRow("arrow key to Points") << Action(nothing) << Action([](TSpellfm& w) {
      w.SortBy->item(0)->setFocus();
      QTest::keyClick(w.SortBy->item(0), Qt::Key_Right);
    }) << true;
    // Alpha is already chosen in a new window, so the click changes nothing, unlike the click on
    // Points above.
    QTest::newRow("clicking the chosen Alpha")
        << Action(nothing) << Action([](TSpellfm& w) { clickCaption(w.SortBy->item(0)); }) << false;
    QTest::newRow("ticking a box") << Action(nothing) << Action([](TSpellfm& w) { clickIndicator(w.cbNe); }) << true;
    QTest::newRow("clicking a box's caption")
        << Action(nothing) << Action([](TSpellfm& w) { clickCaption(w.cbTr); }) << true;
    QTest::newRow("Space on a box") << Action(nothing) << Action([](TSpellfm& w) {
      w.cbSu->setFocus();
      QTest::keyClick(w.cbSu, Qt::Key_Space);
    }) << true;
    // The same click serves twice: the first ticks the box unseen by any search, the second
    // unticks it.
    QTest::newRow("unticking a box") << Action([](TSpellfm& w) { clickIndicator(w.elWa); })
                                     << Action([](TSpellfm& w) { clickIndicator(w.elWa); }) << true;
    QTest::newRow("typing a bound") << Action(nothing)
                                    << Action([](TSpellfm& w) { QTest::keyClicks(w.MaxPoints, "0"); }) << false;
    QTest::newRow("stepping a bound") << Action(nothing) << Action([](TSpellfm& w) {
      QTest::mouseClick(w.MinPoints->upButton(), Qt::LeftButton);
    }) << false;
    QTest::newRow("hiding the categories")
        << Action(nothing) << Action([](TSpellfm& w) { QTest::mouseClick(w.Button2, Qt::LeftButton); }) << false;
  }
  void actionsSearchOnlyWithAutoUpdate() {
    QFETCH(Action, prepare);
    QFETCH(Action, act);
    QFETCH(bool, searchesWithAutoUpdate);

    WindowFixture manual;
    manual.show();
    prepare(manual.window());
    // Taken after the preparation, so that the comparison below covers the action alone.
    const QString shownBefore = manual->ResultsMemo->toPlainText();
    act(manual.window());
    QCOMPARE(manual->Statuspanel->text(), kNoSearchYet);
    QCOMPARE(manual->ResultsMemo->toPlainText(), shownBefore);

    // A second window is needed because the action has already changed the first one.
    WindowFixture automatic;
    automatic.show();
    prepare(automatic.window());
    // Ticked only after the preparation. The other way round, typing "fire" beforehand would
    // already search, and `searched` would be true whatever the action did.
    clickCaption(automatic->cbAutoUpdate);
    // Without this, a click that missed the box would let the rows expecting no search pass for
    // the wrong reason.
    QVERIFY(automatic->cbAutoUpdate->isChecked());
    QCOMPARE(automatic->Statuspanel->text(), kNoSearchYet);
    act(automatic.window());
    QCOMPARE(searched(automatic.window()), searchesWithAutoUpdate);
  }

  void tickingNecromancySearchesAtOnceButABoundWaits() {
    WindowFixture started;
    started.show();
    clickCaption(started->cbAutoUpdate);
    clickIndicator(started->cbNe);
    QCOMPARE(resultLines(started.window()), (QStringList{"Bone Ward,8,ne", "Necrotic Touch,20,Ne Co"}));
    QCOMPARE(started->Statuspanel->text(), QStringLiteral("There were 2 hits"));

    // Selecting the old bound makes the typed digits replace it instead of being added to it.
    started->MaxPoints->selectAll();
    QTest::keyClicks(started->MaxPoints, "500");
    QCOMPARE(started->Statuspanel->text(), QStringLiteral("There were 2 hits"));
    QTest::mouseClick(started->Button1, Qt::LeftButton);
    // Raise Dead costs 300 points, so it appears only now that a search has read the new bound of
    // 500.
    QCOMPARE(resultLines(started.window()),
             (QStringList{"Bone Ward,8,ne", "Necrotic Touch,20,Ne Co", "Raise Dead,300,ne su"}));
  }

  void theNameFilterLooksOnlyAtNames() {
    WindowFixture started;
    started.show();
    clickCaption(started->cbAutoUpdate);
    QTest::keyClicks(started->NameEdit, "FIRE");
    // Ember Shield has "firewall" among its codes, after the second comma, and must stay out;
    // "FIRE" also shows that case does not matter.
    QCOMPARE(resultLines(started.window()), (QStringList{"Fireball,12,ElFi Co", "Wildfire,30,ElFi Pm"}));
    QCOMPARE(started->Statuspanel->text(), QStringLiteral("There were 2 hits"));
  }

  void pointsOrderListsPointsFirst() {
    WindowFixture started;
    started.show();
    QTest::keyClicks(started->NameEdit, "i");
    clickCaption(started->SortBy->item(1));
    QTest::mouseClick(started->Button1, Qt::LeftButton);
    // The points move to the front of each line and set the order, 12, 15, 20, 30; by name, Ember
    // Shield would come before Fireball.
    QCOMPARE(resultLines(started.window()), (QStringList{"12,Fireball,ElFi Co", "15,Ember Shield,he firewall",
                                                         "20,Necrotic Touch,Ne Co", "30,Wildfire,ElFi Pm"}));
  }

  void typedCodesCountOnlyWhileTheGroupIsHidden() {
    WindowFixture started;
    started.show();
    clickCaption(started->cbAutoUpdate);
    clickIndicator(started->cbHe);
    const QStringList withHe{"== Heading ==", "Ember Shield,15,he firewall"};
    QCOMPARE(resultLines(started.window()), withHe);
    QTest::keyClicks(started->CategoryEdit, "co");
    // Typing codes does start a search with Auto-Update on, so the unchanged list shows that "co"
    // was left out of it while the boxes were visible.
    QCOMPARE(resultLines(started.window()), withHe);

    QTest::mouseClick(started->Button2, Qt::LeftButton);
    // Hiding the group does not search by itself, so the button has to. The roles are then
    // swapped: "co" counts and the ticked `cbHe` no longer does.
    QTest::mouseClick(started->Button1, Qt::LeftButton);
    QCOMPARE(resultLines(started.window()), (QStringList{"Fireball,12,ElFi Co", "Necrotic Touch,20,Ne Co"}));
  }

  void startSearchTwiceGivesTheSameList() {
    WindowFixture started;
    started.show();
    QTest::mouseClick(started->Button1, Qt::LeftButton);
    const QString first = started->ResultsMemo->toPlainText();
    QTest::mouseClick(started->Button1, Qt::LeftButton);
    // The second search has to replace the first list; appending to it would double the text.
    QCOMPARE(started->ResultsMemo->toPlainText(), first);
    QCOMPARE(started->Statuspanel->text(), QStringLiteral("There were 9 hits"));
  }

  void altSStartsTheSearch() {
    WindowFixture started;
    started.show();
    QTest::keyClick(started->NameEdit, Qt::Key_S, Qt::AltModifier);
    // A shortcut presses its button visibly for a moment before it counts as clicked.
    QTRY_COMPARE(started->Statuspanel->text(), QStringLiteral("There were 9 hits"));
  }

  void hidingAndShowingTheCategoriesTogglesTheCaption() {
    WindowFixture started;
    started.show();
    clickCaption(started->cbAutoUpdate);
    const QString shown = started->ResultsMemo->toPlainText();
    QTest::mouseClick(started->Button2, Qt::LeftButton);
    QVERIFY(started->CatBox->isHidden());
    QCOMPARE(started->Button2->text(), QStringLiteral("Show categories"));
    QCOMPARE(started->ResultsMemo->toPlainText(), shown);
    QTest::mouseClick(started->Button2, Qt::LeftButton);
    // `isVisible` is true only if the window is on screen too, which is why the window is shown
    // first.
    QVERIFY(started->CatBox->isVisible());
    QCOMPARE(started->Button2->text(), QStringLiteral("Hide categories"));
    QCOMPARE(started->ResultsMemo->toPlainText(), shown);
    QCOMPARE(started->Statuspanel->text(), kNoSearchYet);
  }

  // A failure while any event is handled, also one no handler of ours sees, is told in the error
  // box; that event goes no further, and the window takes the next one as usual.
  void aFailureInAnyEventIsToldAndTheWindowGoesOn_data() {
    QTest::addColumn<Action>("fail");
    QTest::addColumn<QString>("told");
    QTest::newRow("running out of memory")
        << Action([](TSpellfm&) { throw std::bad_alloc(); }) << "There is not enough memory to finish this.";
    // The exception's text comes without a full stop and is told with one, whereas running out of
    // memory gets a sentence of its own.
    QTest::newRow("any other failure") << Action([](TSpellfm&) { throw std::runtime_error("Cannot lay it out"); })
                                       << "Cannot lay it out.";
  }
  void aFailureInAnyEventIsToldAndTheWindowGoesOn() {
    QFETCH(Action, fail);
    QFETCH(QString, told);
    WindowFixture started;
    started.show();
    // Installed after `show`, so that the layout of the first showing does not use up the single
    // failure. Being declared after `started`, it is also destroyed before the window whose widget
    // it filters.
    FailOnResize failOnce(*started->ResultsMemo, [&] { fail(started.window()); });
    // Growing the window makes its layout resize the results area, which delivers the event that
    // fails.
    started->resize(started->size() + QSize(40, 30));
    // Checked before `front` is called, which must not be done on an empty vector; a failed
    // comparison leaves the test.
    QCOMPARE(started.errorBox().shown.size(), std::size_t{1});
    QCOMPARE(started.errorBox().shown.front().text, told);

    QTest::mouseClick(started->Button1, Qt::LeftButton);
    QCOMPARE(started->Statuspanel->text(), QStringLiteral("There were 9 hits"));
    QCOMPARE(started.errorBox().shown.size(), std::size_t{1});
  }
};

QUORVANE_WINDOW_TEST_MAIN(EventsTest)
#include "events_test.moc"
