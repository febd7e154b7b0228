// The hit lines of a search as the results area reads them: their texts, and their lengths found
// from the bytes without decoding, in both orders and both encodings.

#include "window/hit_lines_source.h"

#include <QTest>
#include <memory>

#include "quorvane/search.h"
#include "window_test_main.h"

namespace {

using quorvane::HitLinesSource;
using quorvane::Search;
using quorvane::SortOrder;

// Compares the lengths a hit source computes with the sizes of the texts it returns, first line by
// line and then for runs of lines. A search is loaded from bytes and run, and the source is built
// from that search and its hits. Lengths count UTF-16 units as QString does, without line endings,
// and ranges exclude their end.
class HitLinesSourceTest : public QObject {
  Q_OBJECT

 private slots:
  void lengthsAreThoseOfTheShownTexts_data() {
    QTest::addColumn<QByteArray>("spells");
    QTest::newRow("ASCII") << QByteArray("Fireball,12,ElFi\nBone Ward,8,ne\n,,\nx\n");
    QTest::newRow("Windows-1252") << QByteArray("Feu \xe9tern\xe9l,12,ElFi\n\x80uro \x81\x8d,3,x\n");
    // Bytes and units differ here: "Grin" with its 4-byte character takes 13 bytes in all but 11
    // units, since that character becomes a surrogate pair.
    QTest::newRow("UTF-8 of 2, 3 and 4 bytes")
        << QByteArray("B\xc3\xa9ton,1,a\n\xe2\x82\xac spell,2,b\nGrin \xf0\x9f\x98\x80,3,c\nPlain,4,d\n");
    QTest::newRow("UTF-8 with invalid bytes")
        << QByteArray("B\xc3\xa9ton,1,a\nBad \xff\xc3 end,2,b\nCut \xe2\x82,3,c\nGrin \xf0\x9f\x98\x80,3,c\n");
    // The length is passed because the constructor would otherwise stop at the NUL after "Nul".
    QTest::newRow("NUL and separators") << QByteArray("Nul\x00here,1,a\nSep \xe2\x80\xa8,2,b\n\xc3\xa9,3,c\n", 33);
  }
  void lengthsAreThoseOfTheShownTexts() {
    QFETCH(QByteArray, spells);
    auto search = std::make_shared<Search>();
    search->loadBytes(spells.toStdString());
    for (const SortOrder order : {SortOrder::Alphabetical, SortOrder::Points}) {
      quorvane::SearchCriteria everything;
      everything.lowest = -1'000'000;
      everything.highest = 1'000'000;
      everything.order = order;
      const HitLinesSource source(search, search->RunSearch(everything));
      QVERIFY(source.lineCount() > 1);
      qsizetype total = 0;
      for (qsizetype line = 0; line < source.lineCount(); ++line) {
        QCOMPARE(source.lengthOf(line, line + 1), source.line(line).size());
        total += source.line(line).size();
      }
      QCOMPARE(source.lengthOf(0, source.lineCount()), total);
      QCOMPARE(source.lengthOf(1, 1), 0);
    }
  }

  // Many runs at once, split over threads, are the runs one by one, the last one short.
  void runLengthsOfManyHitsAreThoseOfEachRun() {
    QByteArray spells;
    for (int line = 0; line < 300'000; ++line) {
      spells += "Spell " + QByteArray(line % 7, 'x') + QByteArray::number(line) + ",1,a\n";
    }
    auto search = std::make_shared<Search>();
    search->loadBytes(spells.toStdString());
    const HitLinesSource source(search, search->RunSearch({}));
    QCOMPARE(source.lineCount(), 300'000);
    constexpr qsizetype kStride = 64;
    // 299,990 / 64 gives 4687 full runs. The 2 adds a short run of 22 lines from 299,978 and one
    // that starts past the end.
    const qsizetype count = (source.lineCount() - 10) / kStride + 2;
    // No length is negative, so an entry left unwritten shows up as -1.
    std::vector<qsizetype> lengths(static_cast<std::size_t>(count), -1);
    source.runLengths(10, kStride, count, lengths.data());
    for (qsizetype run = 0; run < count; ++run) {
      // The run past the end would start at 300,042; held to 300,000 it becomes an empty range,
      // hence the 0 expected last.
      const qsizetype from = std::min(10 + run * kStride, source.lineCount());
      QCOMPARE(lengths[static_cast<std::size_t>(run)],
               source.lengthOf(from, std::min(from + kStride, source.lineCount())));
    }
    QCOMPARE(lengths.back(), 0);
  }
};

}  // namespace

QUORVANE_WINDOW_TEST_MAIN(HitLinesSourceTest)
#include "hit_lines_source_test.moc"
