#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quorvane/search.h"

namespace quorvane {
namespace {

std::vector<std::uint32_t> copied(const HitLines& hits) { return {hits.lines.begin(), hits.lines.end()}; }

SearchCriteria everyLineIn(SortOrder order) {
  SearchCriteria criteria;
  criteria.lowest = -32768;
  criteria.highest = 32767;
  criteria.order = order;
  return criteria;
}

// Every line in file order is listed without a number held, and reads as the numbers would.
TEST(HitLines, EveryLineInFileOrderHoldsNoNumbers) {
  Search search(Collation(""), 2);
  search.loadBytes("b,1,\nA,3,\nc,2,\nd,4,\n");
  const HitLines all = search.listAllLines();
  EXPECT_EQ(all.lines.bytesHeld(), 0u);
  EXPECT_EQ(copied(all), (std::vector<std::uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(all.lines[2], 2u);
  EXPECT_EQ(*(all.lines.begin() + 3), 3u);
  EXPECT_EQ(all.lines.end() - all.lines.begin(), 4);
  LineNumbers held = LineNumbers::uninitialised(4);
  for (std::uint32_t i = 0; i < 4; ++i) held.writable()[i] = i;
  EXPECT_EQ(all.lines, held);
}

// A search that lists every line hands out its order instead of a copy: the hits stay as they
// were while the search loads another file and once it is gone.
TEST(HitLines, EveryLineListedOutlivesTheLoadAndTheSearch) {
  struct Case {
    SortOrder order;
    std::vector<std::uint32_t> expected;
  };
  for (const Case& c : {Case{SortOrder::Alphabetical, {1, 0, 2}}, Case{SortOrder::Points, {0, 2, 1}}}) {
    auto search = std::make_unique<Search>(Collation(""), 2);
    search->loadBytes("b,1,\nA,3,\nc,2,\n");
    const HitLines hits = search->RunSearch(everyLineIn(c.order));
    EXPECT_EQ(copied(hits), c.expected);
    search->loadBytes("z,1,\ny,2,\nx,3,\nw,4,\n");
    EXPECT_EQ(copied(search->RunSearch(everyLineIn(c.order))).size(), 4u);
    EXPECT_EQ(copied(hits), c.expected);
    search.reset();
    EXPECT_EQ(copied(hits), c.expected);
  }
}

// Lines one search keeps and the next drops, or all but one: each list is the lines that pass,
// in order, whatever the one before held.
TEST(HitLines, AllButOneLineAndEveryLineAreListedInTurn) {
  Search search(Collation(""), 2);
  search.loadBytes("b,1,\nA,3,\nc,2,\n");
  SearchCriteria criteria = everyLineIn(SortOrder::Alphabetical);
  criteria.highest = 2;
  const HitLines allButA = search.RunSearch(criteria);
  const HitLines all = search.RunSearch(everyLineIn(SortOrder::Alphabetical));
  criteria.name.push_back(u'b');
  const HitLines onlyB = search.RunSearch(criteria);
  EXPECT_EQ(copied(allButA), (std::vector<std::uint32_t>{0, 2}));
  EXPECT_EQ(copied(all), (std::vector<std::uint32_t>{1, 0, 2}));
  EXPECT_EQ(copied(onlyB), (std::vector<std::uint32_t>{0}));
}

// Bounds that hold the points of every line that has any list every line without testing each;
// bounds a point short on either side, or wanted categories, list only the lines that pass. A
// line of no points, or of -1 points, passes any bounds.
TEST(HitLines, BoundsAroundEveryLinesPointsListEveryLine) {
  struct Case {
    std::int32_t lowest;
    std::int32_t highest;
    const char16_t* codes;
    std::vector<std::uint32_t> expected;
  };
  const std::vector<Case> cases = {
      {5, 9, u"", {0, 1, 2, 3}}, {-32768, 32767, u"", {0, 1, 2, 3}},
      {6, 9, u"", {1, 2, 3}},    {5, 8, u"", {0, 2, 3}},
      {10, 20, u"", {2, 3}},     {9, 5, u"", {2, 3}},
      {5, 9, u"Fi", {0}},
  };
  for (const bool reloaded : {false, true}) {
    Search search(Collation(""), 2);
    // The first file's points lie between 6 and 8, which the second's do not.
    if (reloaded) {
      search.loadBytes("a,6,\nb,8,\n");
      search.RunSearch(everyLineIn(SortOrder::Alphabetical));
    }
    search.loadBytes("a,5,Fi\nb,9,\nc,,\nd,-1,\n");
    for (const Case& c : cases) {
      SearchCriteria criteria;
      criteria.lowest = c.lowest;
      criteria.highest = c.highest;
      criteria.categoriesShown = false;
      criteria.typedCodes = c.codes;
      EXPECT_EQ(copied(search.RunSearch(criteria)), c.expected)
          << c.lowest << " to " << c.highest << (reloaded ? ", after another file" : "");
    }
  }
}

// The length a hit line shows as, found from the index, is that of the text composed and decoded,
// in both orders and both encodings: lines with two, one or no commas, lines whose points-order
// line is cut to the longest text allowed, and UTF-8 of every sequence length and invalid bytes.
TEST(HitLines, TheLengthOfAHitLineIsThatOfItsTextShown) {
  const std::string longest(255, 'a');
  const std::string commaAtTheEnd = std::string(254, 'b') + ",";
  const std::string lines[] = {"Fire,10,Fi Wa", "Fire,Fi", "Fire",  ",x",         ",,x",
                               "a,,b",          "a,b,c,d", longest, commaAtTheEnd};
  const std::string utf8Lines[] = {"",
                                   "\xC3\x89"
                                   "clair,5,Fi",
                                   "\xF0\x9F\x94\xA5,Fi",
                                   "bad\xFF"
                                   "byte",
                                   std::string(130, '\xC3') + "x"};
  for (const std::string& utf8 : utf8Lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\n";
    bytes += utf8 + "\n";
    for (int wide = 0; wide < 254; ++wide) bytes += utf8.empty() ? "" : "\xC3\xA9";
    bytes += "\n";
    SpellLines spellLines;
    spellLines.loadBytes(bytes);
    for (const SortOrder order : {SortOrder::Alphabetical, SortOrder::Points}) {
      for (std::uint32_t line = 0; line < spellLines.size(); ++line) {
        std::string scratch;
        const std::size_t shown = displayTextLength(hitLine(spellLines, line, order, scratch), spellLines.encoding());
        std::string otherScratch;
        EXPECT_EQ(hitLineDisplayLength(spellLines, line, order, otherScratch), shown)
            << "line " << line << " of the file with " << utf8 << ", order " << static_cast<int>(order);
      }
    }
  }
}

}  // namespace
}  // namespace quorvane
