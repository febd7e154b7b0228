// What the results view paints of its selection: the selected characters highlighted, and each
// selected line break as a highlighted space after its line, as a plain text edit shows them.

#include <QTest>

#include "highlighted_pixels.h"
#include "shown_view.h"

using quorvane::test::highlightedPixels;
using quorvane::test::ShownView;
using quorvane::ui::TextPosition;

class ResultsViewPaintingTest : public QObject {
  Q_OBJECT

 private slots:
  // Keys from the text's start; whether they select the first line's break and its second line.
  void theSelectionIsPaintedWithItsLineBreaks_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("breakSelected");
    QTest::addColumn<bool>("secondLineSelected");
    QTest::newRow("a line's characters") << QStringLiteral("Shift+End") << false << false;
    QTest::newRow("a line and its line break") << QStringLiteral("Shift+Down") << true << false;
    QTest::newRow("two lines") << QStringLiteral("Shift+Down, Shift+End") << true << true;
    QTest::newRow("nothing") << QStringLiteral("End") << false << false;
  }
  void theSelectionIsPaintedWithItsLineBreaks() {
    QFETCH(QString, keys);
    QFETCH(bool, breakSelected);
    QFETCH(bool, secondLineSelected);
    ShownView shown(QStringLiteral("Fireball\nWall\nBone Ward"));
    QTest::keySequence(&shown.view(), QKeySequence(keys));
    const auto rectOf = [&](TextPosition position) { return shown->control().layout().characterRect(position); };
    const QRect lineBreak = rectOf({0, 8});
    QVERIFY(!lineBreak.isEmpty());
    // The line break's space: wholly highlighted, or not at all.
    const int breakPixels = lineBreak.width() * lineBreak.height();
    QCOMPARE(highlightedPixels(shown.view(), lineBreak.adjusted(1, 1, -1, -1)) > 0, breakSelected);
    if (breakSelected) QVERIFY(highlightedPixels(shown.view(), lineBreak) > breakPixels / 2);
    QCOMPARE(highlightedPixels(shown.view(), rectOf({0, 0})) > 0, keys != QStringLiteral("End"));
    QCOMPARE(highlightedPixels(shown.view(), rectOf({1, 0})) > 0, secondLineSelected);
    // Nothing after the last selected place.
    QCOMPARE(highlightedPixels(shown.view(), rectOf({2, 0})), 0);
  }
};

QTEST_MAIN(ResultsViewPaintingTest)
#include "results_view_painting_test.moc"
