// The spin edit: what it takes from the keyboard, what it refuses, and how it steps.

#include "ui/spin_edit.h"

#include <QAccessible>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using quorvane::ui::SpinEdit;

// Qt Test calls init() and cleanup() around each test function and each data row, so every case
// starts on an empty, focused edit and none sees another's text.
class SpinEditTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    window_ = std::make_unique<QWidget>();
    window_->resize(200, 60);
    // The window is the parent and so deletes the edit; the raw pointer is valid only from here
    // until cleanup().
    spin_ = new SpinEdit(window_.get());
    spin_->setGeometry(10, 10, 60, 23);
    // Fixes the decimal separator as a point, so that the rows with 1.5 do not depend on the
    // machine's locale.
    spin_->setLocale(QLocale::c());
    window_->show();
    // A widget has keyboard focus only in an active window, and some tests check the focus, so the
    // wait comes before setFocus().
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    spin_->setFocus();
  }
  void cleanup() { window_.reset(); }

  void takesDigitsSignsTheSeparatorAndControlKeys_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("digits") << "1234567890"
                            << "1234567890" << 1234567890;
    // Keys are judged one character at a time, not by the number they form: -+12 goes in whole,
    // and value() then reads 0 because it is no number.
    QTest::newRow("signs") << "-+12"
                           << "-+12" << 0;
    QTest::newRow("a decimal number stays and reads as 0") << "1.5"
                                                           << "1.5" << 0;
    QTest::newRow("minus") << "-17"
                           << "-17" << -17;
    // One more than the largest 32-bit int, 2147483647. The text stays as typed, and value() gives
    // 0 instead of a wrapped or clamped number.
    QTest::newRow("beyond 32 bits reads as 0") << "2147483648"
                                               << "2147483648" << 0;
  }
  void takesDigitsSignsTheSeparatorAndControlKeys() {
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(int, value);
    QSignalSpy refused(spin_, &SpinEdit::inputRefused);
    QTest::keyClicks(spin_, typed);
    QCOMPARE(spin_->text(), text);
    QCOMPARE(spin_->value(), value);
    QCOMPARE(refused.count(), 0);
  }

  // The caret ends up after 125; Left puts it between 2 and 5, Backspace takes the 2 and Delete
  // the 5, which leaves 1.
  void backspaceAndCaretKeysWork() {
    QTest::keyClicks(spin_, "125");
    QTest::keyClick(spin_, Qt::Key_Left);
    QTest::keyClick(spin_, Qt::Key_Backspace);
    QTest::keyClick(spin_, Qt::Key_Delete);
    QCOMPARE(spin_->text(), QStringLiteral("1"));
  }

  void refusesOtherCharactersAndEnterWithABeep_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("character");
    QTest::newRow("letter") << int(Qt::Key_A) << "a";
    QTest::newRow("dollar") << int(Qt::Key_Dollar) << "$";
    QTest::newRow("space") << int(Qt::Key_Space) << " ";
    QTest::newRow("comma") << int(Qt::Key_Comma) << ",";
    // U+0663 is the Arabic-Indic digit three. QChar::isDigit() is true for it, so a key check
    // built on that would let it in.
    QTest::newRow("non-ASCII digit") << int(Qt::Key_unknown) << QString(QChar(0x0663));
    QTest::newRow("Enter") << int(Qt::Key_Return) << "\r";
  }
  void refusesOtherCharactersAndEnterWithABeep() {
    QFETCH(int, key);
    QFETCH(QString, character);
    QTest::keyClicks(spin_, "12");
    QSignalSpy refused(spin_, &SpinEdit::inputRefused);
    QTest::sendKeyEvent(QTest::Press, spin_, Qt::Key(key), character, Qt::NoModifier);
    QCOMPARE(spin_->text(), QStringLiteral("12"));
    QCOMPARE(refused.count(), 1);
  }

  void theDecimalSeparatorFollowsTheLocale() {
    // Replaces the C locale from init(). Of the four keys 1, comma, 5 and point, the point is now
    // the one refused.
    spin_->setLocale(QLocale(QLocale::German));
    QSignalSpy refused(spin_, &SpinEdit::inputRefused);
    QTest::keyClicks(spin_, "1,5.");
    QCOMPARE(spin_->text(), QStringLiteral("1,5"));
    QCOMPARE(refused.count(), 1);
  }

  void upAndDownStepFromWhatTheTextReads_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("stepped");
    QTest::newRow("up") << "250" << int(Qt::Key_Up) << "251";
    QTest::newRow("down below zero") << "0" << int(Qt::Key_Down) << "-1";
    // Stepping rewrites the text from the number: the spaces and the plus sign are read as part of
    // 12 and are gone from 13.
    QTest::newRow("leading spaces and a sign") << "  +12" << int(Qt::Key_Up) << "13";
    // The dollar sign marks hexadecimal: $1F is 31, and the step is written back in decimal as 32.
    QTest::newRow("hexadecimal") << "$1F" << int(Qt::Key_Up) << "32";
    QTest::newRow("not a number counts as 0") << "1.5" << int(Qt::Key_Down) << "-1";
    QTest::newRow("empty counts as 0") << "" << int(Qt::Key_Up) << "1";
    QTest::newRow("stops at the top") << "2147483647" << int(Qt::Key_Up) << "2147483647";
    QTest::newRow("stops at the bottom") << "-2147483648" << int(Qt::Key_Down) << "-2147483648";
  }
  void upAndDownStepFromWhatTheTextReads() {
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(QString, stepped);
    // Set directly, because the keyboard refuses the spaces and the dollar sign that some rows
    // need.
    spin_->setText(text);
    QTest::keyClick(spin_, Qt::Key(key));
    QCOMPARE(spin_->text(), stepped);
  }

  void theArrowsStepAndTakeTheFocus() {
    // Destroyed at the end of the test, before cleanup() deletes the window; a QObject leaves its
    // parent's list when it dies, so it is not deleted twice.
    QLineEdit elsewhere(window_.get());
    elsewhere.setGeometry(100, 10, 60, 23);
    elsewhere.show();
    elsewhere.setFocus();
    spin_->setText(QStringLiteral("7"));
    QTest::mouseClick(spin_->upButton(), Qt::LeftButton);
    QCOMPARE(spin_->text(), QStringLiteral("8"));
    QVERIFY(spin_->hasFocus());
    QTest::mouseClick(spin_->downButton(), Qt::LeftButton);
    QTest::mouseClick(spin_->downButton(), Qt::LeftButton);
    QCOMPARE(spin_->text(), QStringLiteral("6"));
  }

  void screenReadersMeetASpinButtonWithItsValueAndText() {
    spin_->setAccessibleName(QStringLiteral("Max:"));
    spin_->setValue(250);
    QAccessibleInterface* spin = QAccessible::queryAccessibleInterface(spin_);
    QCOMPARE(spin->role(), QAccessible::SpinBox);
    QCOMPARE(spin->text(QAccessible::Name), QStringLiteral("Max:"));
    QCOMPARE(spin->text(QAccessible::Value), QStringLiteral("250"));
    QVERIFY(spin->state().focused);
    QAccessibleValueInterface* value = spin->valueInterface();
    QAccessibleTextInterface* text = spin->textInterface();
    QAccessibleEditableTextInterface* editable = spin->editableTextInterface();
    QVERIFY(value != nullptr && text != nullptr && editable != nullptr);

    QCOMPARE(value->currentValue().toInt(), 250);
    QTest::keyClick(spin_, Qt::Key_Up);
    QCOMPARE(value->currentValue().toInt(), 251);
    value->setCurrentValue(-3);
    QCOMPARE(spin_->text(), QStringLiteral("-3"));
    QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("-3"));

    // Offsets count from 0 and the end is exclusive: 5 goes in after -3, then the range 0 to 1 is
    // the sign, first replaced and then deleted.
    editable->insertText(2, QStringLiteral("5"));
    QCOMPARE(spin_->text(), QStringLiteral("-35"));
    editable->replaceText(0, 1, QStringLiteral("+"));
    QCOMPARE(spin_->text(), QStringLiteral("+35"));
    editable->deleteText(0, 1);
    QCOMPARE(spin_->text(), QStringLiteral("35"));
    spin->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    QCOMPARE(spin_->text(), QStringLiteral("36"));
    spin->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    spin->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    QCOMPARE(value->currentValue().toInt(), 34);
  }

  void screenReadersReadTheCaretAndTheSelection() {
    spin_->setText(QStringLiteral("1234"));
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(spin_)->textInterface();
    text->setSelection(0, 1, 3);
    QCOMPARE(spin_->selectedText(), QStringLiteral("23"));
    int start = -1;
    int end = -1;
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    QCOMPARE(start, 1);
    QCOMPARE(end, 3);
    text->removeSelection(0);
    QCOMPARE(text->selectionCount(), 0);
    text->setCursorPosition(2);
    QCOMPARE(spin_->cursorPosition(), 2);
    QCOMPARE(text->cursorPosition(), 2);
    const QRect second = text->characterRect(1);
    QVERIFY(!second.isEmpty());
    // A point in a character's left half belongs to the caret position before it, one in the right
    // half to the position after it: here 1 and 2.
    const QPoint quarter(second.width() / 4, 0);
    QCOMPARE(text->offsetAtPoint(second.center() - quarter), 1);
    QCOMPARE(text->offsetAtPoint(second.center() + quarter), 2);
  }

  void holdingAnArrowKeepsStepping() {
    spin_->setText(QStringLiteral("0"));
    QTest::mousePress(spin_->upButton(), Qt::LeftButton);
    QTest::qWait(900);
    // A single step would give 1, so 2 proves that the held button repeats. It is a lower bound,
    // since the number of repeats depends on timing.
    QVERIFY2(spin_->value() >= 2, qPrintable(spin_->text()));
    QTest::mouseRelease(spin_->upButton(), Qt::LeftButton);
    const int released = spin_->value();
    // A repeat still running after the release would change the value during this wait.
    QTest::qWait(300);
    QCOMPARE(spin_->value(), released);
  }

 private:
  std::unique_ptr<QWidget> window_;
  SpinEdit* spin_ = nullptr;
};

QTEST_MAIN(SpinEditTest)
#include "spin_edit_test.moc"
