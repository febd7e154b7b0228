// Four million lines in the results view: set, shown, scrolled, searched through by keys and
// edited, while the view reads only the lines it shows.

#include <QScrollBar>
#include <QTest>

#include "counting_source.h"
#include "shown_view.h"

using quorvane::test::CountingSource;
using quorvane::test::ShownView;
using quorvane::ui::TextPosition;

namespace {

// So large that a single pass over the source would break the limit on reads two thousand times
// over.
constexpr qsizetype kLines = 4'000'000;
// More than a screen's lines, far fewer than the text's.
constexpr qsizetype kFewReads = 2'000;

// Makes the view paint now, as it does when the event loop runs.
void paint(ShownView& shown) { shown->viewport()->repaint(); }

}  // namespace

// Each test hands the view a source that counts its reads and checks the count at the end, so a
// step that walks the whole text fails the test even when its result is right.
class ResultsViewHugeSourceTest : public QObject {
  Q_OBJECT

 private slots:
  void aHugeSourceIsSetAndShownReadingOnlyTheLinesOnScreen() {
    ShownView shown;
    auto source = std::make_shared<CountingSource>(kLines);
    shown->setSource(source);
    paint(shown);
    QVERIFY2(source->reads() < kFewReads, qPrintable(QString::number(source->reads())));
    QCOMPARE(shown->lineCount(), kLines);
    // The last line can be asked for directly, without reading those before it.
    QCOMPARE(shown->lineText(kLines - 1), CountingSource::lineText(kLines - 1));
    QScrollBar* bar = shown->verticalScrollBar();
    // The scroll bar counts in lines, and its maximum is the line count less those that fit on the
    // screen, which are fewer than 20 here.
    QVERIFY(bar->maximum() > kLines - 20 && bar->maximum() < kLines);

    // A second source replaces the first as cheaply.
    auto next = std::make_shared<CountingSource>(kLines);
    // The new source has a counter of its own, so these reads are those made since the
    // replacement.
    shown->setSource(next);
    paint(shown);
    QVERIFY2(next->reads() < kFewReads, qPrintable(QString::number(next->reads())));
  }

  void theWholeTextIsReachedByKeysAndTheScrollBar() {
    ShownView shown;
    auto source = std::make_shared<CountingSource>(kLines);
    shown->setSource(source);
    QTest::keyClick(&shown.view(), Qt::Key_End, Qt::ControlModifier);
    paint(shown);
    QCOMPARE(shown->control().textCursorPosition(),
             (TextPosition{kLines - 1, CountingSource::lineText(kLines - 1).size()}));
    QTest::keyClick(&shown.view(), Qt::Key_PageUp);
    // The caret was on line kLines - 1, so a page has to move it up by at least five lines.
    QVERIFY(shown->control().textCursorPosition().line < kLines - 5);

    shown->verticalScrollBar()->setValue(kLines / 2);
    paint(shown);
    QTest::mouseClick(shown->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(shown->control().textCursorPosition().line, kLines / 2);
    QTest::keyClick(&shown.view(), Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(shown->verticalScrollBar()->value(), 0);
    QVERIFY2(source->reads() < kFewReads, qPrintable(QString::number(source->reads())));
  }

  void editsAtTheFarEndAndTheirUndo() {
    ShownView shown;
    auto source = std::make_shared<CountingSource>(kLines);
    shown->setSource(source);
    QTest::keyClick(&shown.view(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(&shown.view(), QStringLiteral(" Co"));
    QTest::keyClick(&shown.view(), Qt::Key_Return);
    QTest::keyClicks(&shown.view(), QStringLiteral("Bolt,5,lt"));
    paint(shown);
    // Return at the very end adds one line, whose index is kLines.
    QCOMPARE(shown->lineCount(), kLines + 1);
    QCOMPARE(shown->lineText(kLines - 1), CountingSource::lineText(kLines - 1) + QStringLiteral(" Co"));
    QCOMPARE(shown->lineText(kLines), QStringLiteral("Bolt,5,lt"));
    // A line far from the edits still shows the source's own text.
    QCOMPARE(shown->lineText(kLines / 2), CountingSource::lineText(kLines / 2));
    // The typed " Co", the line break and the typed "Bolt,5,lt" are one undo step each, so three
    // undos restore the source's text.
    for (int i = 0; i < 3; ++i) QTest::keyClick(&shown.view(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(shown->lineCount(), kLines);
    QCOMPARE(shown->lineText(kLines - 1), CountingSource::lineText(kLines - 1));
    QVERIFY2(source->reads() < kFewReads, qPrintable(QString::number(source->reads())));
  }
};

QTEST_MAIN(ResultsViewHugeSourceTest)
#include "results_view_huge_source_test.moc"
