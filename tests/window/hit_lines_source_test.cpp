// The hit lines of a search as the results area reads them: their texts, and their lengths found
// from the bytes without decoding, in both orders and both encodings.

#include "window/hit_lines_source.h"

#include <QTest>
#include <cstdint>
#include <memory>
#include <vector>

#include "quorvane/hits_awaiting_order.h"
#include "quorvane/search.h"
#include "ui/results_view/results_view.h"
#include "ui/results_view/screen_reader_notices.h"
#include "window_test_main.h"

namespace {

using quorvane::HitLinesSource;
using quorvane::Search;
using quorvane::SortOrder;

// A screen reader that always listens and is told nothing.
class ListeningScreenReader : public quorvane::ui::ScreenReaderNotices {
 public:
  bool listening() const override { return true; }
  void send(QAccessibleEvent&) override {}
  void sendTextChange(QObject*, const quorvane::ui::TextChangeNotice&) override {}
};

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

  // Hits whose order is still being worked out read as they do once listed: their first and last
  // lines at once, any other once they are listed, which a question about one of them does, and
  // the whole text's length, as the results area counts it, from their flags without listing them.
  void hitsAwaitingTheirOrderReadAsListed() {
    QByteArray spells;
    for (int line = 0; line < 20'000; ++line) {
      spells += "Spell " + QByteArray::number(line * 7919 % 20'000) + (line % 5 == 0 ? "\xc3\xa9" : "") + "," +
                QByteArray::number(line % 40) + ",a\n";
    }
    auto search = std::make_shared<Search>();
    search->loadBytes(spells.toStdString());
    for (const SortOrder order : {SortOrder::Alphabetical, SortOrder::Points}) {
      quorvane::SearchCriteria criteria;
      criteria.highest = 30;
      criteria.order = order;
      const quorvane::HitLines listed = search->RunSearch(criteria);
      auto flags = std::make_shared<std::vector<std::uint64_t>>((20'000 + 63) / 64);
      for (const std::uint32_t hit : listed.lines) (*flags)[hit / 64] |= std::uint64_t{1} << (hit % 64);
      quorvane::HitsAwaitingOrder awaiting{order, listed.count(), {}, {}, flags, 0};
      awaiting.first.assign(listed.lines.begin(), listed.lines.begin() + 2048);
      awaiting.last.assign(listed.lines.end() - 2048, listed.lines.end());
      int listings = 0;
      const auto source = std::make_shared<HitLinesSource>(search, awaiting, [&](const quorvane::HitsAwaitingOrder&) {
        ++listings;
        return listed;
      });
      const HitLinesSource whole(search, listed);
      const qsizetype count = whole.lineCount();
      QCOMPARE(source->lineCount(), count);
      QCOMPARE(source->wholeLength(), whole.lengthOf(0, count));
      quorvane::ui::ResultsView view;
      view.control().setScreenReaderNotices(std::make_shared<ListeningScreenReader>());
      view.show();
      view.setSource(source);
      QCOMPARE(view.characterCount(), whole.lengthOf(0, count) + count - 1);
      // The screen reader is told of the new text once it is painted, and of it gone at the next.
      QTest::qWait(50);
      view.setPlainText(QStringLiteral("x"));
      QTest::qWait(50);
      for (const qsizetype line : {qsizetype{0}, qsizetype{2047}, count - 2048, count - 1}) {
        QCOMPARE(source->line(line), whole.line(line));
        QCOMPARE(source->lengthOf(line, line + 1), whole.lengthOf(line, line + 1));
      }
      QCOMPARE(listings, 0);
      QVERIFY(!source->allListed());
      QCOMPARE(source->line(2048), whole.line(2048));
      QCOMPARE(listings, 1);
      QVERIFY(source->allListed());
      for (qsizetype line = 0; line < count; ++line) QCOMPARE(source->line(line), whole.line(line));
      QCOMPARE(listings, 1);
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
