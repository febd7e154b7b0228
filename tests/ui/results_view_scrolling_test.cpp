// The results view's wrapping at its width and its scrolling: the scroll bar in logical lines, the
// mouse wheel, clicks on the bar, the caret kept on screen, a drag beyond the view, a new text.

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "shown_view.h"

using quorvane::test::ShownView;
using quorvane::ui::TextPosition;

namespace {

// Has to wrap in the default 220-pixel view and fit on one line at 900 pixels, because
// longLinesWrapAtTheViewWidth checks both.
constexpr auto kLongLine = "Wall of Flame, a long line of words that wraps over more than one visual line, 40, ElFi";

QString numberedLines(int count, const QString& stem = QStringLiteral("Spell")) {
  QStringList lines;
  for (int i = 0; i < count; ++i) lines << QStringLiteral("%1 %2").arg(stem).arg(i);
  return lines.join(u'\n');
}

// The logical line at the top of the view, as a click in its top left corner finds it.
qsizetype topLine(ShownView& shown) {
  // The click also moves the caret and drops any selection, so call this after the checks that
  // depend on them.
  QTest::mouseClick(shown->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  return shown->control().textCursorPosition().line;
}

void roll(QWidget* viewport, int notches) {
  const QPoint at(20, 20);
  // A notch is 120 units of angle, negative when rolled towards the user, so positive `notches`
  // scroll down the text.
  QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &wheel);
}

}  // namespace

// Each test builds a ShownView of its own, sends it real key, mouse and wheel events, and reads
// the outcome from the scroll bar and the control's caret, so no scroll position or edit carries
// over.
class ResultsViewScrollingTest : public QObject {
  Q_OBJECT

 private slots:
  void longLinesWrapAtTheViewWidth() {
    ShownView shown(QString::fromLatin1(kLongLine) + QStringLiteral("\nsecond"));
    QTest::keyClick(&shown.view(), Qt::Key_Down);
    const TextPosition onSecondVisualLine = shown->control().textCursorPosition();
    QCOMPARE(onSecondVisualLine.line, 0);
    QVERIFY(onSecondVisualLine.column > 0);
    QTest::keyClick(&shown.view(), Qt::Key_Home);
    QTest::keyClick(&shown.view(), Qt::Key_Up);
    QTest::keyClick(&shown.view(), Qt::Key_End);
    QVERIFY(shown->control().textCursorPosition().column < onSecondVisualLine.column);

    // Wide enough for the whole line, the view no longer wraps it.
    shown.window().resize(900, 170);
    // No layout ties the view to its window, so resizing the window alone would leave the view
    // wrapping at 220 pixels.
    shown->resize(900, 170);
    QTest::keyClick(&shown.view(), Qt::Key_Home);
    QTest::keyClick(&shown.view(), Qt::Key_Down);
    QCOMPARE(shown->control().textCursorPosition(), (TextPosition{1, 0}));
  }

  void theScrollBarCountsLogicalLines_data() {
    QTest::addColumn<QString>("stem");
    QTest::newRow("short lines") << QStringLiteral("Spell");
    QTest::newRow("wrapped lines") << QString::fromLatin1(kLongLine);
  }
  void theScrollBarCountsLogicalLines() {
    QFETCH(QString, stem);
    ShownView shown(numberedLines(200, stem));
    QScrollBar* bar = shown->verticalScrollBar();
    QVERIFY(bar->maximum() > 150);
    // The last page ends with the text: its first line plus a page makes the 200 lines, or one
    // more. Wrapped lines must give the same sum, though they take up more visual lines.
    QVERIFY(bar->maximum() + bar->pageStep() >= 200);
    QVERIFY(bar->maximum() + bar->pageStep() <= 201);
    bar->setValue(120);
    QCOMPARE(topLine(shown), 120);
    // Finding the top line took a click, which must not have scrolled the view.
    QCOMPARE(bar->value(), 120);
  }

  void theMouseWheelScrollsLines() {
    ShownView shown(numberedLines(100));
    QScrollBar* bar = shown->verticalScrollBar();
    roll(shown->viewport(), 1);
    QCOMPARE(bar->value(), QApplication::wheelScrollLines());
    roll(shown->viewport(), 2);
    QCOMPARE(bar->value(), 3 * QApplication::wheelScrollLines());
    QCOMPARE(topLine(shown), 3 * QApplication::wheelScrollLines());
    // Rolls further back than the start: at 3 lines a notch the bar stands at 9, and 30 lines back
    // must stop at 0, not at -21.
    roll(shown->viewport(), -10);
    QCOMPARE(bar->value(), 0);
  }

  void aClickBelowTheScrollBarsHandlePagesDown() {
    ShownView shown(numberedLines(100));
    QScrollBar* bar = shown->verticalScrollBar();
    // With the bar at 0 its short handle is at the top, so three quarters of the way down is well
    // below it.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() * 3 / 4));
    QCOMPARE(bar->value(), bar->pageStep());
    QCOMPARE(topLine(shown), bar->pageStep());
  }

  void theCaretStaysOnScreen() {
    ShownView shown(numberedLines(100));
    QScrollBar* bar = shown->verticalScrollBar();
    QTest::keyClick(&shown.view(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(shown->control().textCursorPosition(), (TextPosition{99, 8}));
    // As in a plain text edit, the last line comes just into view, its margin below left out.
    QVERIFY(shown->viewport()->rect().contains(shown->cursorRect()));
    QCOMPARE(bar->value(), bar->maximum() - 1);
    for (int i = 0; i < 30; ++i) QTest::keyClick(&shown.view(), Qt::Key_Up);
    QVERIFY(shown->viewport()->rect().contains(shown->cursorRect()));
    QCOMPARE(topLine(shown), 69);
    QTest::keyClick(&shown.view(), Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(bar->value(), 0);
  }

  void aDragBeyondTheViewScrollsItAndSelectsOn() {
    ShownView shown(numberedLines(100));
    QWidget* viewport = shown->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(viewport, QPoint(5, viewport->height() + 40));
    // The mouse moves only once; waiting here runs the event loop, so the view can go on scrolling
    // while the button is held.
    QTRY_VERIFY(shown->verticalScrollBar()->value() >= 5);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(5, viewport->height() + 40));
    // Read after the release, so that lines scrolled between the check above and the release do
    // not count as drift.
    const qsizetype scrolled = shown->verticalScrollBar()->value();
    QCOMPARE(shown->control().anchorPosition(), (TextPosition{0, 0}));
    QVERIFY(shown->control().textCursorPosition().line > 10);
    // Released, the view stays where the drag left it.
    QTest::qWait(50);
    QCOMPARE(shown->verticalScrollBar()->value(), scrolled);
  }

  void aNewSourceShowsItsFirstLineAndDropsTheEdits() {
    ShownView shown(numberedLines(100));
    // Scroll position, caret, text and selection are all moved off their initial state first, so
    // that each check after setSource can fail.
    shown->verticalScrollBar()->setValue(50);
    QTest::mouseClick(shown->viewport(), Qt::LeftButton, {}, QPoint(5, 20));
    QTest::keyClicks(&shown.view(), QStringLiteral("typed"));
    QTest::keyClick(&shown.view(), Qt::Key_Left, Qt::ShiftModifier);
    QVERIFY(shown->control().canUndo());

    shown->setSource(std::make_shared<quorvane::ui::StringListSource>(QStringList{"Alpha,1,al", "Beta,2,be"}));
    QCOMPARE(shown->verticalScrollBar()->value(), 0);
    QCOMPARE(shown->verticalScrollBar()->maximum(), 0);
    QCOMPARE(shown->control().textCursorPosition(), (TextPosition{0, 0}));
    QVERIFY(!shown->control().hasSelection());
    QVERIFY(!shown->control().canUndo());
    QCOMPARE(shown->toPlainText(), QStringLiteral("Alpha,1,al\nBeta,2,be"));
    // Undo must not apply an edit of the old text to the new one.
    QTest::keyClick(&shown.view(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(shown->toPlainText(), QStringLiteral("Alpha,1,al\nBeta,2,be"));
  }
};

QTEST_MAIN(ResultsViewScrollingTest)
#include "results_view_scrolling_test.moc"
