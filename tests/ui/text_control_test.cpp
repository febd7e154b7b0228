// The text control on its own, with no widget: the commands of keys and clicks, what they do to
// the text, the caret and the selection, and what the control tells of it.

#include "ui/results_view/text_control.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

using quorvane::ui::StringListSource;
using quorvane::ui::TextControl;
using quorvane::ui::TextPosition;
using quorvane::ui::TextViewport;

namespace {

// A viewport of a fixed size, shown, that keeps what the control tells it of its scroll bar.
class FixedViewport : public TextViewport {
 public:
  QSize viewportSize() const override { return {200, 150}; }
  bool viewportShown() const override { return true; }
  QFont textFont() const override { return QFont(); }
  void setScrollRange(int maximum, int) override { scrollMaximum = maximum; }
  void setScrollValue(int value) override { scrollValue = value; }
  void repaintViewport() override {}

  int scrollMaximum = 0;
  int scrollValue = 0;
};

// A control over some lines, in a viewport of its own.
class Control {
 public:
  explicit Control(const QString& text) { control_.setSource(std::make_shared<StringListSource>(text.split(u'\n'))); }

  TextControl* operator->() { return &control_; }
  TextControl& operator*() { return control_; }
  FixedViewport& viewport() { return viewport_; }

  // Gives the control a key as the widget would; true if the control took it.
  bool press(QKeySequence keys, const QString& text = QString()) {
    const QKeyCombination combination = keys[0];
    const QKeyEvent event(QEvent::KeyPress, combination.key(), combination.keyboardModifiers(), text);
    return control_.keyPress(event);
  }

  // The middle of the character after a place, as a point of the viewport.
  QPoint pointAt(TextPosition position) const { return control_.layout().characterRect(position).center(); }

 private:
  QObject accessibleObject_;
  FixedViewport viewport_;
  TextControl control_{&accessibleObject_, viewport_};
};

struct Step {
  QKeySequence keys;
  QString text;
};

}  // namespace

class TextControlTest : public QObject {
  Q_OBJECT

 private slots:
  // Keys from a place in a text, and the text, caret and anchor they leave.
  void keysEditAndMoveTheCaret_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextPosition>("caret");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<TextPosition>("caretAfter");
    QTest::addColumn<TextPosition>("anchorAfter");
    const QString pair = QStringLiteral("a\U0001F525b");  // a surrogate pair between two letters
    QTest::newRow("Right steps over a surrogate pair") << pair << TextPosition{0, 1} << QKeySequence(Qt::Key_Right)
                                                       << QString() << pair << TextPosition{0, 3} << TextPosition{0, 3};
    QTest::newRow("Backspace takes a whole surrogate pair")
        << pair << TextPosition{0, 3} << QKeySequence(Qt::Key_Backspace) << QString() << QStringLiteral("ab")
        << TextPosition{0, 1} << TextPosition{0, 1};
    QTest::newRow("Shift+Backspace takes a character as Backspace does")
        << "abc" << TextPosition{0, 2} << QKeySequence(Qt::ShiftModifier | Qt::Key_Backspace) << QString() << "ac"
        << TextPosition{0, 1} << TextPosition{0, 1};
    QTest::newRow("Backspace at a line's start joins it to the line before")
        << "ab\ncd" << TextPosition{1, 0} << QKeySequence(Qt::Key_Backspace) << QString() << "abcd"
        << TextPosition{0, 2} << TextPosition{0, 2};
    QTest::newRow("Delete at a line's end joins the next line")
        << "ab\ncd" << TextPosition{0, 2} << QKeySequence(Qt::Key_Delete) << QString() << "abcd" << TextPosition{0, 2}
        << TextPosition{0, 2};
    QTest::newRow("Ctrl+Delete takes the rest of the word and the space after it")
        << "Fire ball" << TextPosition{0, 1} << QKeySequence(Qt::ControlModifier | Qt::Key_Delete) << QString()
        << "Fball" << TextPosition{0, 1} << TextPosition{0, 1};
    QTest::newRow("Enter parts the line") << "abcd" << TextPosition{0, 2} << QKeySequence(Qt::Key_Return) << QString()
                                          << "ab\ncd" << TextPosition{1, 0} << TextPosition{1, 0};
    QTest::newRow("a typed character goes in at the caret")
        << "abcd" << TextPosition{0, 2} << QKeySequence(Qt::Key_X) << "x"
        << "abxcd" << TextPosition{0, 3} << TextPosition{0, 3};
    QTest::newRow("Ctrl+Right goes to the next word's start")
        << "Fire ball" << TextPosition{0, 1} << QKeySequence(Qt::ControlModifier | Qt::Key_Right) << QString()
        << "Fire ball" << TextPosition{0, 5} << TextPosition{0, 5};
    QTest::newRow("Shift+Down on the last line selects to the text's end")
        << "ab\ncd" << TextPosition{1, 1} << QKeySequence(Qt::ShiftModifier | Qt::Key_Down) << QString() << "ab\ncd"
        << TextPosition{1, 2} << TextPosition{1, 1};
    QTest::newRow("Ctrl+Shift+End selects to the text's end")
        << "ab\ncd" << TextPosition{0, 1} << QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_End)
        << QString() << "ab\ncd" << TextPosition{1, 2} << TextPosition{0, 1};
  }
  void keysEditAndMoveTheCaret() {
    QFETCH(QString, text);
    QFETCH(TextPosition, caret);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, typed);
    Control control(text);
    control->setTextCursorPosition(caret);
    QVERIFY(control.press(keys, typed));
    QTEST(control->toPlainText(), "textAfter");
    QTEST(control->textCursorPosition(), "caretAfter");
    QTEST(control->anchorPosition(), "anchorAfter");
  }

  void aKeyItDoesNotKnowIsLeftToTheWidget() {
    Control control("abc");
    QVERIFY(!control.press(QKeySequence(Qt::Key_Tab)));
    QVERIFY(!control.press(QKeySequence(Qt::Key_F2)));
    QCOMPARE(control->toPlainText(), QStringLiteral("abc"));
  }

  // Moving on from a selection without Shift drops it at the side moved to.
  void movingWithoutShiftDropsTheSelection() {
    Control control("Fireball,12,ElFi");
    control->setSelection({0, 2}, {0, 6});
    QVERIFY(control.press(QKeySequence(Qt::Key_Left)));
    QCOMPARE(control->textCursorPosition(), (TextPosition{0, 2}));
    QVERIFY(!control->hasSelection());
  }

  // Up and down keep the column they started from across a shorter line.
  void upAndDownKeepTheirColumn() {
    Control control("Fireball\nab\nFireball");
    control->setTextCursorPosition({0, 6});
    QVERIFY(control.press(QKeySequence(Qt::Key_Down)));
    QCOMPARE(control->textCursorPosition(), (TextPosition{1, 2}));
    QVERIFY(control.press(QKeySequence(Qt::Key_Down)));
    QCOMPARE(control->textCursorPosition(), (TextPosition{2, 6}));
  }

  // A word typed letter by letter is one step of undo; redo brings it back.
  void typingIsOneStepOfUndo() {
    Control control("ab");
    control->setTextCursorPosition({0, 2});
    for (const QChar c : QStringLiteral("xyz")) QVERIFY(control.press(QKeySequence(Qt::Key_X), QString(c)));
    QCOMPARE(control->toPlainText(), QStringLiteral("abxyz"));
    QVERIFY(control.press(QKeySequence::Undo));
    QCOMPARE(control->toPlainText(), QStringLiteral("ab"));
    QCOMPARE(control->textCursorPosition(), (TextPosition{0, 2}));
    QVERIFY(control.press(QKeySequence::Redo));
    QCOMPARE(control->toPlainText(), QStringLiteral("abxyz"));
    QCOMPARE(control->textCursorPosition(), (TextPosition{0, 5}));
  }

  // A double click selects a word, and dragging on from it selects whole words; a third click
  // selects the line with its line break, and dragging on selects whole lines.
  void doubleAndTripleClicksSelectByWordsAndLines() {
    Control control("Fire ball wall\nsecond line\nthird");
    control->doubleClick(control.pointAt({0, 6}));
    QCOMPARE(control->selectedText(), QStringLiteral("ball"));
    control->extendSelectionTo(control.pointAt({0, 13}));
    QCOMPARE(control->selectedText(), QStringLiteral("ball wall"));
    control->release(control.pointAt({0, 13}), false);

    QVERIFY(!control->press(control.pointAt({1, 3}), false, false));
    control->doubleClick(control.pointAt({1, 3}));
    QVERIFY(!control->press(control.pointAt({1, 3}), false, true));
    QCOMPARE(control->selectedText(), QStringLiteral("second line\n"));
    control->extendSelectionTo(control.pointAt({2, 1}));
    QCOMPARE(control->selectedText(), QStringLiteral("second line\nthird"));
  }

  // A press on the selection leaves it for a drag; let go without one, it places the caret.
  void aPressOnTheSelectionWaitsForADrag() {
    Control control("Fireball,12,ElFi");
    control->setSelection({0, 0}, {0, 8});
    QVERIFY(control->press(control.pointAt({0, 3}), false, false));
    QCOMPARE(control->selectedText(), QStringLiteral("Fireball"));
    control->release(control.pointAt({0, 3}), true);
    QCOMPARE(control->textCursorPosition(), (TextPosition{0, 3}));
    QVERIFY(!control->hasSelection());
  }

  // The selection dragged within the text moves where it is dropped, as one step of undo.
  void theSelectionDroppedElsewhereMoves_data() {
    QTest::addColumn<TextPosition>("from");
    QTest::addColumn<TextPosition>("to");
    QTest::addColumn<TextPosition>("droppedAt");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<TextPosition>("caretAfter");
    QTest::newRow("later in its line") << TextPosition{0, 0} << TextPosition{0, 5} << TextPosition{0, 9}
                                       << "ballFire \nwall,12\nthird" << TextPosition{0, 9};
    QTest::newRow("lines to a later line") << TextPosition{0, 5} << TextPosition{1, 4} << TextPosition{2, 2}
                                           << "Fire ,12\nthball\nwallird" << TextPosition{2, 4};
    QTest::newRow("to an earlier line") << TextPosition{1, 0} << TextPosition{1, 4} << TextPosition{0, 2}
                                        << "Fiwallre ball\n,12\nthird" << TextPosition{0, 6};
    QTest::newRow("onto itself") << TextPosition{0, 0} << TextPosition{0, 4} << TextPosition{0, 2}
                                 << "Fire ball\nwall,12\nthird" << TextPosition{0, 4};
  }
  void theSelectionDroppedElsewhereMoves() {
    QFETCH(TextPosition, from);
    QFETCH(TextPosition, to);
    QFETCH(TextPosition, droppedAt);
    const QString text = QStringLiteral("Fire ball\nwall,12\nthird");
    Control control(text);
    control->setSelection(from, to);
    const QRect target = control->layout().characterRect(droppedAt);
    control->dropText({target.left() + 1, target.center().y()}, control->selectedText(), true);
    QTEST(control->toPlainText(), "textAfter");
    QTEST(control->textCursorPosition(), "caretAfter");
    QVERIFY(!control->hasSelection());
    control->undo();
    QCOMPARE(control->toPlainText(), text);
  }

  // An edit tells of the text, the caret and the selection that changed, each once.
  void itTellsWhatChanged() {
    Control control("abcd");
    control->setSelection({0, 1}, {0, 3});
    QSignalSpy text(&*control, &TextControl::textChanged);
    QSignalSpy caret(&*control, &TextControl::cursorPositionChanged);
    QSignalSpy selection(&*control, &TextControl::selectionChanged);
    QVERIFY(control.press(QKeySequence(Qt::Key_X), "x"));
    QCOMPARE(control->toPlainText(), QStringLiteral("axd"));
    QCOMPARE(text.count(), 1);
    QCOMPARE(caret.count(), 1);
    QCOMPARE(selection.count(), 1);
    QVERIFY(control.press(QKeySequence(Qt::Key_Right)));
    QCOMPARE(text.count(), 1);
    QCOMPARE(caret.count(), 2);
    QCOMPARE(selection.count(), 1);
  }

  // Ctrl+End on many lines scrolls the viewport's bar to its end; Ctrl+Home back to the start.
  void theCaretKeepsTheViewportsScrollBarOnIt() {
    QStringList lines;
    for (int i = 0; i < 200; ++i) lines << QStringLiteral("line %1").arg(i);
    Control control(lines.join(u'\n'));
    QVERIFY(control.viewport().scrollMaximum > 0);
    QVERIFY(control.press(QKeySequence(Qt::ControlModifier | Qt::Key_End)));
    QCOMPARE(control.viewport().scrollValue, control.viewport().scrollMaximum);
    QVERIFY(control.press(QKeySequence(Qt::ControlModifier | Qt::Key_Home)));
    QCOMPARE(control.viewport().scrollValue, 0);
  }
};

QTEST_MAIN(TextControlTest)
#include "text_control_test.moc"
