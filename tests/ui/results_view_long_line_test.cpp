// A pasted line of a few megabytes, with and without spaces, laid out in pieces: the caret, the
// selection, clicks, painting, editing and undo behave across the places where it is cut as they
// do inside a piece.

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "highlighted_pixels.h"
#include "shown_view.h"
#include "ui/results_view/line_layout.h"

using quorvane::test::highlightedPixels;
using quorvane::test::ShownView;
using quorvane::ui::LineLayout;
using quorvane::ui::ResultsView;
using quorvane::ui::TextPosition;

namespace {

constexpr qsizetype kLength = 2'000'000;
// Where the first cut falls in both texts below: a whole piece, after a space in the one with spaces.
constexpr int kCut = LineLayout::kPieceLength;

// Words of six letters with two spaces after each, eight characters in all, or letters with no space at all.
QString longLine(bool withSpaces) {
  const QString word = withSpaces ? QStringLiteral("Fireba ") + QChar(u' ') : QStringLiteral("Fireball");
  QString text;
  text.reserve(kLength);
  while (text.size() < kLength) text += word;
  text.resize(kLength);
  return text;
}

void paste(ResultsView& view, const QString& text) {
  QApplication::clipboard()->setText(text);
  QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
}

void pressTimes(ResultsView& view, Qt::Key key, int times, Qt::KeyboardModifiers modifiers = {}) {
  for (int at = 0; at < times; ++at) QTest::keyClick(&view, key, modifiers);
}

void addTexts() {
  QTest::addColumn<bool>("withSpaces");
  QTest::newRow("with spaces") << true;
  QTest::newRow("without spaces") << false;
}

}  // namespace

class ResultsViewLongLineTest : public QObject {
  Q_OBJECT

 private slots:
  void pastedTextRoundTripsThroughUndo_data() { addTexts(); }
  void pastedTextRoundTripsThroughUndo() {
    QFETCH(bool, withSpaces);
    ShownView shown;
    const QString text = longLine(withSpaces);
    paste(shown.view(), text);
    QCOMPARE(shown->toPlainText(), text);
    QCOMPARE(shown->control().textCursorPosition(), (TextPosition{0, kLength}));
    // A keystroke just past the cut, then undone.
    QTest::keyClick(&shown.view(), Qt::Key_Home, Qt::ControlModifier);
    pressTimes(shown.view(), Qt::Key_Right, kCut + 1);
    QTest::keyClick(&shown.view(), Qt::Key_X);
    QCOMPARE(shown->toPlainText(), QString(text).insert(kCut + 1, u'x'));
    QTest::keyClick(&shown.view(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(shown->toPlainText(), text);
    QTest::keyClick(&shown.view(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(shown->toPlainText(), QString());
  }

  // Down and back Up over the first pieces: every visual line visited once, in order.
  void upAndDownVisitEachVisualLineAcrossCuts_data() { addTexts(); }
  void upAndDownVisitEachVisualLineAcrossCuts() {
    QFETCH(bool, withSpaces);
    ShownView shown;
    paste(shown.view(), longLine(withSpaces));
    QTest::keyClick(&shown.view(), Qt::Key_Home, Qt::ControlModifier);
    const auto& layout = shown->control().layout();
    const auto caret = [&] { return shown->control().textCursorPosition(); };
    const auto visualNumber = [&] { return layout.visualLineOf(caret()).lineNumber(); };
    std::vector<qsizetype> columns{0};
    while (caret().column < 3 * kCut) {
      const int before = visualNumber();
      QTest::keyClick(&shown.view(), Qt::Key_Down);
      QCOMPARE(visualNumber(), before + 1);
      QVERIFY(caret().column > columns.back());
      columns.push_back(caret().column);
    }
    for (auto column = columns.rbegin() + 1; column != columns.rend(); ++column) {
      const int before = visualNumber();
      QTest::keyClick(&shown.view(), Qt::Key_Up);
      QCOMPARE(visualNumber(), before - 1);
      QCOMPARE(caret().column, *column);
    }
  }

  // Right one character at a time over a cut, and a selection over it copied whole.
  void rightMovesOneCharacterOverACut_data() { addTexts(); }
  void rightMovesOneCharacterOverACut() {
    QFETCH(bool, withSpaces);
    ShownView shown;
    const QString text = longLine(withSpaces);
    paste(shown.view(), text);
    QTest::keyClick(&shown.view(), Qt::Key_Home, Qt::ControlModifier);
    pressTimes(shown.view(), Qt::Key_Right, kCut - 3);
    for (qsizetype column = kCut - 2; column <= kCut + 3; ++column) {
      QTest::keyClick(&shown.view(), Qt::Key_Right, Qt::ShiftModifier);
      QCOMPARE(shown->control().textCursorPosition(), (TextPosition{0, column}));
    }
    QTest::keyClick(&shown.view(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), text.mid(kCut - 3, 6));
    // Back by a word: to the word after the cut's space, or, in a word of megabytes, to the cut.
    QTest::keyClick(&shown.view(), Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(shown->control().textCursorPosition(), (TextPosition{0, kCut}));
    QTest::keyClick(&shown.view(), Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(shown->control().textCursorPosition(), (TextPosition{0, withSpaces ? kCut - 8 : 0}));
    // Left one character at a time back over the cut.
    pressTimes(shown.view(), Qt::Key_Right, withSpaces ? 10 : kCut + 2);
    for (qsizetype column = kCut + 1; column >= kCut - 2; --column) {
      QTest::keyClick(&shown.view(), Qt::Key_Left);
      QCOMPARE(shown->control().textCursorPosition(), (TextPosition{0, column}));
    }
  }

  // Clicks on the characters each side of the cut place the caret before them, and a selection
  // over the cut is painted on both sides of it, and not past its end.
  void clicksAndPaintingAtACut_data() { addTexts(); }
  void clicksAndPaintingAtACut() {
    QFETCH(bool, withSpaces);
    ShownView shown;
    paste(shown.view(), longLine(withSpaces));
    QTest::keyClick(&shown.view(), Qt::Key_Home, Qt::ControlModifier);
    pressTimes(shown.view(), Qt::Key_Right, kCut - 4);
    pressTimes(shown.view(), Qt::Key_Right, 8, Qt::ShiftModifier);
    const auto& layout = shown->control().layout();
    const auto rectOf = [&](qsizetype column) { return layout.characterRect({0, column}); };
    for (qsizetype column = kCut - 4; column < kCut + 4; ++column) {
      QVERIFY2(highlightedPixels(shown.view(), rectOf(column)) > 0, qPrintable(QString::number(column)));
    }
    QCOMPARE(highlightedPixels(shown.view(), rectOf(kCut + 4).adjusted(1, 1, -1, -1)), 0);
    for (qsizetype column = kCut - 2; column <= kCut + 2; ++column) {
      const QRect rect = rectOf(column);
      QTest::mouseClick(shown->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 1, rect.center().y()));
      QCOMPARE(shown->control().textCursorPosition(), (TextPosition{0, column}));
    }
  }

  // A screen reader's boxes of the characters each side of the cut, on a second line, follow
  // each other, and the offset at each box's centre is its own.
  void screenReaderBoxesAndOffsetsAtACut_data() { addTexts(); }
  void screenReaderBoxesAndOffsetsAtACut() {
    QFETCH(bool, withSpaces);
    ShownView shown;
    const QString firstLine = QStringLiteral("Wall\n");
    paste(shown.view(), firstLine + longLine(withSpaces));
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(&shown.view())->textInterface();
    QVERIFY(text);
    const int cutOffset = static_cast<int>(firstLine.size()) + kCut;
    text->scrollToSubstring(cutOffset - 3, cutOffset + 3);
    QRect previous;
    for (int offset = cutOffset - 3; offset <= cutOffset + 3; ++offset) {
      const QRect box = text->characterRect(offset);
      QVERIFY(!box.isEmpty());
      QCOMPARE(text->offsetAtPoint(box.center()), offset);
      if (!previous.isNull()) QVERIFY(box.top() > previous.top() || box.left() >= previous.right());
      previous = box;
    }
  }

  // Page Down until the caret stops, on the last visual line, and Page Up back to the first, each
  // page moving on over the cuts.
  void pagingReachesBothEnds_data() { addTexts(); }
  void pagingReachesBothEnds() {
    QFETCH(bool, withSpaces);
    ShownView shown;
    paste(shown.view(), longLine(withSpaces).left(5 * kCut));
    QTest::keyClick(&shown.view(), Qt::Key_Home, Qt::ControlModifier);
    const auto& layout = shown->control().layout();
    const auto caret = [&] { return shown->control().textCursorPosition(); };
    const auto page = [&](Qt::Key key) {
      int pages = 0;
      for (qsizetype before = -1; before != caret().column && pages < 1000; ++pages) {
        before = caret().column;
        QTest::keyClick(&shown.view(), key);
      }
      return pages;
    };
    QVERIFY(page(Qt::Key_PageDown) > 10);
    QCOMPARE(layout.visualLineOf(caret()).lineNumber(), layout.layoutOf(0).lineCount() - 1);
    QVERIFY(page(Qt::Key_PageUp) > 10);
    QCOMPARE(layout.visualLineOf(caret()).lineNumber(), 0);
  }
};

QTEST_MAIN(ResultsViewLongLineTest)
#include "results_view_long_line_test.moc"
