// The main window's controls: names, kinds, captions, places, tab order and what screen readers see.

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <vector>

#include "ui/group_box.h"
#include "ui/panel.h"
#include "ui/radio_group.h"
#include "ui/results_view/results_view.h"
#include "ui/spin_edit.h"
#include "window/design_scale.h"
#include "window_fixture.h"
#include "window_test_main.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Checks a freshly built main window from outside: it looks widgets up by object name, sends them
// real clicks and keys, and reads geometry, focus and accessibility data back. Where a slot has a
// twin ending in _data, Qt Test runs the twin first and then the slot once for each row it added.
// Tests of focus or placement show the window before they measure, since both need a visible,
// laid-out window. The helpers turn widgets into lists of object names, so a failed comparison
// prints names instead of addresses. The last two tests need no window and exercise the scaling of
// the design alone.
QString fromTable(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The table holds pointers to members, so each entry is resolved against the given window. The
// result keeps the table's order, which the creation and tab order tests both rely on.
std::vector<QWidget*> categoryBoxes(TSpellfm& window) {
  std::vector<QWidget*> boxes;
  for (QCheckBox* TSpellfm::*box : TSpellfm::kCategoryBoxes) boxes.push_back(window.*box);
  return boxes;
}

// The widgets that take the focus one after the other, starting from the focused one.
std::vector<QWidget*> focusChain(std::size_t steps, Qt::KeyboardModifiers modifiers) {
  // The starting widget counts as visited, so the result has steps + 1 entries. Focus is read anew
  // for each key, because every Tab must go to the widget that the previous one reached.
  std::vector<QWidget*> visited{QApplication::focusWidget()};
  for (std::size_t i = 0; i < steps; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
    visited.push_back(QApplication::focusWidget());
  }
  return visited;
}

// A null entry, which is what Qt reports when nothing has the focus, becomes "(none)", so a broken
// chain shows up in the comparison.
QStringList namesOf(const std::vector<QWidget*>& widgets) {
  QStringList names;
  for (QWidget* widget : widgets) names << (widget ? widget->objectName() : QStringLiteral("(none)"));
  return names;
}

// Asks Qt's accessibility layer, as a screen reader does, so names that Qt derives from a caption
// or a label count as well as names set explicitly. Qt keeps ownership of the interface.
QString accessibleName(QWidget* widget) {
  return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

}  // namespace

// Fixtures are locals of the test slots, so no window state passes from one test to the next. A
// failing QCOMPARE or QVERIFY returns from the slot, and the fixture's destructor still runs.
class LayoutTest : public QObject {
  Q_OBJECT

 private slots:
  // The kinds carry their namespace because they are compared with meta-object class names, which
  // are fully qualified.
  void everyControlIsNamedAndOfItsKind_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    const std::pair<const char*, const char*> controls[] = {{"Statuspanel", "quorvane::ui::Panel"},
                                                            {"Panel1", "quorvane::ui::Panel"},
                                                            {"Label1", "QLabel"},
                                                            {"Label2", "QLabel"},
                                                            {"NameEdit", "QLineEdit"},
                                                            {"GroupBox1", "QGroupBox"},
                                                            {"Label3", "QLabel"},
                                                            {"Label4", "QLabel"},
                                                            {"MaxPoints", "quorvane::ui::SpinEdit"},
                                                            {"MinPoints", "quorvane::ui::SpinEdit"},
                                                            {"SortBy", "quorvane::ui::RadioGroup"},
                                                            {"CategoryEdit", "QLineEdit"},
                                                            {"Button1", "QPushButton"},
                                                            {"cbAutoUpdate", "QCheckBox"},
                                                            {"Button2", "QPushButton"},
                                                            {"ResultsMemo", "quorvane::ui::ResultsView"},
                                                            {"CatBox", "QGroupBox"},
                                                            {"Bevel1", "QFrame"}};
    for (const auto& [name, kind] : controls) QTest::newRow(name) << name << kind;
    // newRow() takes a C string, so boxName must point to null-terminated text; the column value
    // goes through the view's length instead.
    for (const CategoryBox& box : kCategoryTable)
      QTest::newRow(box.boxName.data()) << fromTable(box.boxName) << "QCheckBox";
  }
  void everyControlIsNamedAndOfItsKind() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    WindowFixture started;
    // The search goes through all levels below the window, so a size of 1 rules out both a missing
    // control and a second one with the same name.
    const QList<QWidget*> found = started->findChildren<QWidget*>(name);
    QCOMPARE(found.size(), 1);
    // inherits() also accepts subclasses: GroupBox1 passes as a QGroupBox although a later test
    // needs it to be a ui::GroupBox.
    QVERIFY2(found.front()->inherits(qPrintable(kind)), found.front()->metaObject()->className());
  }

  void theCategoryBoxesAreCreatedInTableOrder() {
    WindowFixture started;
    // Written out by hand, not built from the table, so that reordering the table makes the test
    // fail. The 34 names follow no alphabetical order.
    const QStringList expected{"cbAl", "cbAm",   "cbElFl", "cbAr", "cbdv", "cbElWo", "cbElMe", "cbEn",   "cbil",
                               "cbMm", "cbNe",   "cbpm",   "cbNm", "cbSu", "cbEl",   "cbElEa", "cbElAi", "cbElFi",
                               "elWa", "cbElSp", "cbCo",   "cbCn", "cbDa", "cbDi",   "cbFo",   "cbGo",   "cbHe",
                               "cbIc", "cbLi",   "cbLt",   "cbLu", "cbSo", "cbTi",   "cbTr"};
    // Qt lists children in the order they were added to the parent, so this shows creation order
    // as long as no box is raised or lowered. The empty name matches every box.
    const QList<QCheckBox*> createdOrder =
        started->CatBox->findChildren<QCheckBox*>(QString(), Qt::FindDirectChildrenOnly);
    QStringList created;
    for (QCheckBox* box : createdOrder) created << box->objectName();
    QCOMPARE(created, expected);
    QCOMPARE(namesOf(categoryBoxes(started.window())), expected);

    // A set drops duplicates, so its size reaches the number of categories only when all codes
    // differ. Boxes without the property would all add the same empty string and make the set too
    // small.
    QSet<QString> codes;
    for (QWidget* box : categoryBoxes(started.window()))
      codes.insert(box->property(TSpellfm::kCodeProperty).toString());
    QCOMPARE(codes.size(), qsizetype{kCategoryCount});
  }

  // The rows show why a code can't be worked out from the box's name: cbElFl carries "ELFl", cbpm
  // carries "Pm" and elWa carries "ElWa". Upper and lower case must match exactly.
  void everyCategoryBoxCarriesItsOwnCode_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("code");
    QTest::newRow("first") << "cbAl"
                           << "Alchemy"
                           << "al";
    QTest::newRow("capitals kept") << "cbElFl"
                                   << "Flesh"
                                   << "ELFl";
    QTest::newRow("lowercase name") << "cbpm"
                                    << "Plant magic"
                                    << "Pm";
    QTest::newRow("no cb prefix") << "elWa"
                                  << "Water"
                                  << "ElWa";
    QTest::newRow("last") << "cbTr"
                          << "Travel magic"
                          << "Tr";
  }
  void everyCategoryBoxCarriesItsOwnCode() {
    QFETCH(QString, box);
    QFETCH(QString, caption);
    QFETCH(QString, code);
    WindowFixture started;
    auto* found = started->findChild<QCheckBox*>(box);
    QVERIFY(found);
    QCOMPARE(found->text(), caption);
    QCOMPARE(found->property(TSpellfm::kCodeProperty).toString(), code);
  }

  void onlyTheCategoryEditHasATooltip() {
    WindowFixture started;
    QCOMPARE(started->CategoryEdit->toolTip(), QStringLiteral("Only works if category checkboxes invisible"));
    // This covers nested and unnamed widgets too, such as the inner parts of composite controls,
    // but not the window itself.
    for (QWidget* widget : started->findChildren<QWidget*>()) {
      if (widget != started->CategoryEdit) QVERIFY2(widget->toolTip().isEmpty(), qPrintable(widget->objectName()));
    }
  }

  void screenReadersFindEveryControl() {
    WindowFixture started;
    started.show();
    QCOMPARE(accessibleName(started->NameEdit), QStringLiteral("Name"));
    // The trailing space belongs to the expected name; the comparison is exact.
    QCOMPARE(accessibleName(started->CategoryEdit), QStringLiteral("Category: "));
    QCOMPARE(accessibleName(started->MinPoints), QStringLiteral("Min:"));
    QCOMPARE(accessibleName(started->MaxPoints), QStringLiteral("Max:"));
    QCOMPARE(accessibleName(started->ResultsMemo), QStringLiteral("Results"));
    QCOMPARE(accessibleName(started->Statuspanel), QStringLiteral("Statuspanel"));
    QCOMPARE(accessibleName(started->Button1), QStringLiteral("Start Search"));
    QCOMPARE(accessibleName(started->cbNe), QStringLiteral("Necromancy"));
    QCOMPARE(accessibleName(started->SortBy->item(1)), QStringLiteral("Points"));
    // The panel's accessible name must follow its text: it reads "Statuspanel" before the search
    // and the hit count after it.
    QTest::mouseClick(started->Button1, Qt::LeftButton);
    QCOMPARE(accessibleName(started->Statuspanel), QStringLiteral("There were 9 hits"));
  }

  void theFocusedSpinEditIsASpinButtonToScreenReaders_data() {
    QTest::addColumn<int>("tabs");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    // The focus starts on NameEdit, so one Tab reaches MaxPoints and two reach MinPoints. The
    // values are those the window starts with.
    QTest::newRow("MaxPoints") << 1 << "Max:" << 250;
    QTest::newRow("MinPoints") << 2 << "Min:" << 0;
  }
  void theFocusedSpinEditIsASpinButtonToScreenReaders() {
    QFETCH(int, tabs);
    QFETCH(QString, name);
    QFETCH(int, value);
    WindowFixture started;
    started.show();
    for (int i = 0; i < tabs; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* spinEdit = QApplication::focusWidget();
    // Stops here if the Tabs landed elsewhere, so that the checks below speak of a spin edit.
    QVERIFY(qobject_cast<ui::SpinEdit*>(spinEdit) != nullptr);

    // What the window tells a screen reader has the focus: the spin edit itself, not a part of it.
    QAccessibleInterface* focused = QAccessible::queryAccessibleInterface(&started.window())->focusChild();
    QVERIFY(focused != nullptr);
    QCOMPARE(focused->object(), spinEdit);
    QCOMPARE(focused->role(), QAccessible::SpinBox);
    QCOMPARE(focused->text(QAccessible::Name), name);
    QVERIFY(focused->state().focused);
    // A screen reader may read the control as a number or as text, so both interfaces must exist
    // and agree: for MaxPoints, 250 and "250".
    QVERIFY(focused->valueInterface() != nullptr);
    QCOMPARE(focused->valueInterface()->currentValue().toInt(), value);
    QVERIFY(focused->textInterface() != nullptr);
    QCOMPARE(focused->textInterface()->text(0, focused->textInterface()->characterCount()), QString::number(value));
  }

  void tabVisitsTheControlsInOrder() {
    WindowFixture started;
    started.show();
    TSpellfm& window = started.window();
    // The radio group is a single tab stop, represented here by its first item; the others are not
    // visited by Tab.
    std::vector<QWidget*> expected{window.NameEdit,        window.MaxPoints,    window.MinPoints,
                                   window.SortBy->item(0), window.CategoryEdit, window.Button1,
                                   window.cbAutoUpdate,    window.Button2,      window.ResultsMemo};
    const std::vector<QWidget*> boxes = categoryBoxes(window);
    expected.insert(expected.end(), boxes.begin(), boxes.end());
    // The chain must wrap round: nine controls, then the category boxes, then NameEdit again. The
    // number of key presses is therefore one less than the number of entries.
    expected.push_back(window.NameEdit);
    QCOMPARE(namesOf(focusChain(expected.size() - 1, Qt::NoModifier)), namesOf(expected));

    // The forward round ended on NameEdit, which is also the first entry of the reversed list, so
    // the backward round can start without setting the focus again.
    std::reverse(expected.begin(), expected.end());
    QCOMPARE(namesOf(focusChain(expected.size() - 1, Qt::ShiftModifier)), namesOf(expected));
  }

  void tabSkipsTheHiddenCategoriesAndReachesTheChosenSortItem() {
    WindowFixture started;
    started.show();
    TSpellfm& window = started.window();
    // This click hides the category boxes, which must then drop out of the tab chain.
    QTest::mouseClick(window.Button2, Qt::LeftButton);
    QTest::mouseClick(window.SortBy->item(1), Qt::LeftButton);
    // The clicks moved the focus, so it is put back where the expected chain begins.
    window.NameEdit->setFocus();
    const std::vector<QWidget*> expected{
        window.NameEdit, window.MaxPoints,    window.MinPoints, window.SortBy->item(1), window.CategoryEdit,
        window.Button1,  window.cbAutoUpdate, window.Button2,   window.ResultsMemo,     window.NameEdit};
    QCOMPARE(namesOf(focusChain(expected.size() - 1, Qt::NoModifier)), namesOf(expected));
  }

  void theResultsAreaTakesWhatIsLeftOnResize() {
    WindowFixture started;
    started.show();
    TSpellfm& window = started.window();
    // The heights depend on the font, so they are read from the window before the resize and not
    // written as constants.
    const int panelHeight = window.Panel1->height();
    const int catBoxHeight = window.CatBox->height();
    const int statusHeight = window.Statuspanel->height();
    const QRect nameEdit = window.NameEdit->geometry();

    window.resize(720, 640);
    // The new layout may arrive only after events are processed, so this check waits for it. The
    // checks after it can then compare at once.
    QTRY_COMPARE(window.Statuspanel->geometry(), QRect(0, 640 - statusHeight, 720, statusHeight));
    QCOMPARE(window.Panel1->geometry(), QRect(0, 0, 720, panelHeight));
    QCOMPARE(window.CatBox->geometry(), QRect(0, panelHeight, 720, catBoxHeight));
    // From top to bottom stand Panel1, CatBox, the results and the status panel. With heights of
    // 200, 150 and 20 for the other three, the results would get 640 - 200 - 150 - 20 = 270
    // pixels.
    QCOMPARE(window.ResultsMemo->geometry(),
             QRect(0, panelHeight + catBoxHeight, 720, 640 - panelHeight - catBoxHeight - statusHeight));
    QCOMPARE(window.NameEdit->geometry(), nameEdit);

    // Hiding the categories hands their height to the results, which move up to the panel's lower
    // edge; the second click reverses this.
    QTest::mouseClick(window.Button2, Qt::LeftButton);
    QTRY_COMPARE(window.ResultsMemo->geometry(), QRect(0, panelHeight, 720, 640 - panelHeight - statusHeight));
    QTest::mouseClick(window.Button2, Qt::LeftButton);
    QTRY_COMPARE(window.ResultsMemo->geometry().top(), panelHeight + catBoxHeight);
  }

  void theResultsAreaTakesTypingAndEnterButTabLeavesIt() {
    WindowFixture started;
    started.show();
    ui::ResultsView* results = started->ResultsMemo;
    // In a scrolling view the viewport receives the mouse, while the keys below go to the view
    // itself.
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    // The click may leave the cursor anywhere in the text, so Ctrl+Home brings it to the start
    // before typing.
    QTest::keyClick(results, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(results, "My note");
    QTest::keyClick(results, Qt::Key_Return);
    // Return splits the text after the note, which pushes the list's former first line down to
    // second place.
    QCOMPARE(resultLines(started.window()).mid(0, 2), (QStringList{"My note", linesOf(kSpells).front()}));
    // Tab must move on to the first category box and not insert a tab character.
    QTest::keyClick(results, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), started->cbAl);
  }

  void theCategoryBoxesStandInTheirColumnsAndFrame() {
    WindowFixture started;
    started.show();
    TSpellfm& window = started.window();
    // geometry() is relative to the parent, so these comparisons need the frame and the boxes to
    // share one parent.
    const QRect frame = window.Bevel1->geometry();
    for (QCheckBox* box : {window.cbEl, window.cbElEa, window.cbElAi, window.cbElFi, window.elWa, window.cbElSp,
                           window.cbElFl, window.cbElWo, window.cbElMe})
      QVERIFY2(frame.contains(box->geometry()), qPrintable(box->objectName()));
    // The first column lines up with cbAl and must end before the second begins. The second lines
    // up with cbDa and must end before the frame.
    for (QCheckBox* box : {window.cbAm, window.cbNe, window.cbpm, window.cbCn}) {
      QCOMPARE(box->x(), window.cbAl->x());
      QVERIFY(box->geometry().right() < window.cbDa->x());
    }
    for (QCheckBox* box : {window.cbDi, window.cbLt, window.cbTr}) {
      QCOMPARE(box->x(), window.cbDa->x());
      QVERIFY(box->geometry().right() < frame.left());
    }
    // Position is independent of creation order: cbpm is created before cbNm but stands below it.
    QVERIFY(window.cbNm->y() < window.cbpm->y());
  }

  void theGroupsHoldTheirControlsInsideTheirFrames() {
    WindowFixture started;
    started.show();
    // The casts give the three groups one common type for the list; a null from qobject_cast is
    // caught by the first check in the loop.
    for (ui::GroupBox* group :
         {qobject_cast<ui::GroupBox*>(started->GroupBox1), static_cast<ui::GroupBox*>(started->SortBy),
          qobject_cast<ui::GroupBox*>(started->CatBox)}) {
      QVERIFY(group != nullptr);
      const QRect frame = group->frameBounds();
      // The frame's top edge must lie within the height of the title line, not below it.
      QVERIFY2(frame.top() < group->fontMetrics().height(), qPrintable(group->objectName()));
      // Only direct children are measured, because their geometry is in the group's own
      // coordinates, as the frame is.
      for (QWidget* control : group->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        QVERIFY2(frame.contains(control->geometry()),
                 qPrintable(QStringLiteral("%1 in %2").arg(control->objectName(), group->objectName())));
      }
    }
  }

  void noCaptionIsClipped() {
    WindowFixture started;
    started.show();
    // Collects every clipped control before failing, so one run names them all.
    QStringList clipped;
    for (QWidget* widget : started->findChildren<QWidget*>()) {
      const bool captioned = qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget);
      // Hidden widgets, panels and the direct children of a spin edit are left out of the check.
      if (!captioned || qobject_cast<ui::Panel*>(widget) || !widget->isVisible() ||
          qobject_cast<ui::SpinEdit*>(widget->parent()))
        continue;
      // The width is held against the size hint, which includes things such as a check box's
      // indicator. The height only has to fit one line of text, so a control lower than its hint
      // still passes.
      if (widget->sizeHint().width() > widget->width() || widget->fontMetrics().height() > widget->height())
        clipped << QStringLiteral("%1 needs %2 pixels, has %3x%4")
                       .arg(widget->objectName())
                       .arg(widget->sizeHint().width())
                       .arg(widget->width())
                       .arg(widget->height());
    }
    // Group boxes are neither labels nor buttons, so their titles are checked here through the
    // minimum width, which takes the title into account.
    for (QGroupBox* group : started->findChildren<QGroupBox*>()) {
      if (group->minimumSizeHint().width() > group->width()) clipped << group->objectName();
    }
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
  }

  void theDesignScalesWithTheFontsHeight_data() {
    QTest::addColumn<double>("factor");
    QTest::addColumn<QRect>("design");
    QTest::addColumn<QRect>("scaled");
    QTest::newRow("as designed") << 1.0 << QRect(8, 121, 150, 17) << QRect(8, 121, 150, 17);
    QTest::newRow("twice") << 2.0 << QRect(8, 121, 150, 17) << QRect(16, 242, 300, 34);
    // Edges are rounded, not sizes: the left edge 1 becomes 1.5 and rounds to 2, the right edge 2
    // becomes 3, so the width is 1. Rounding the width itself would give 2.
    QTest::newRow("edges round on their own") << 1.5 << QRect(1, 1, 1, 1) << QRect(2, 2, 1, 1);
  }
  void theDesignScalesWithTheFontsHeight() {
    QFETCH(double, factor);
    QFETCH(QRect, design);
    QFETCH(QRect, scaled);
    QFont font = DesignScale::windowFont(96);
    // The scale follows the font's real height, with 14 pixels as factor 1, so the font grows
    // until it reaches 14, 21 or 28 pixels.
    int pixels = font.pixelSize();
    while (QFontMetrics(font).height() < qRound(14 * factor)) font.setPixelSize(++pixels);
    const DesignScale scale(font, 96);
    // Font heights can jump past the wanted value from one pixel size to the next; the expected
    // rectangle would then not apply, so the row is skipped.
    if (QFontMetrics(font).height() != qRound(14 * factor)) QSKIP("no font size gives that height");
    QCOMPARE(scale.rect(design.left(), design.top(), design.width(), design.height()), scaled);
  }

  void ownFontsScaleThroughTheirPointSize() {
    QFont font = DesignScale::windowFont(96);
    // Unscaled, the detour through points must give the same size back: 11 pixels are 8.25 points,
    // rounded to 8, and 8 points are 10.67 pixels, rounded to 11.
    QCOMPARE(DesignScale(font, 96).ownFont(11).pixelSize(), 11);
    // Doubles the design's height of 14. Doubling the pixels directly would give 22, so the 21
    // expected below shows that the point size is what gets scaled.
    int pixels = font.pixelSize();
    while (QFontMetrics(font).height() < 28) font.setPixelSize(++pixels);
    if (QFontMetrics(font).height() != 28) QSKIP("no font size gives twice the height");
    // 11 pixels are 8 points at 96 pixels per inch; twice that is 16 points, 21 pixels.
    QCOMPARE(DesignScale(font, 96).ownFont(11).pixelSize(), 21);
  }
};

// The class is declared in a .cpp file, so its generated meta-object code has to be included
// below; without it the Q_OBJECT class would not link.
QUORVANE_WINDOW_TEST_MAIN(LayoutTest)
#include "layout_test.moc"
