#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "quorvane/search.h"

namespace quorvane {
namespace {

// Spell lines whose names are made of a few pieces that share letters in both cases, so that
// every letter typed keeps some of the hits and drops others; names with spaces and with
// accented letters, points in and out of range, empty and not numbers, and a few codes.
std::string spellFile(std::uint32_t seed, bool utf8, int lines = 3000) {
  const std::vector<std::string> pieces = {"fi", "Re", "ba", "LL", "ir", "e ", "F", "r", utf8 ? "\xC3\xA9" : "\xE9"};
  const std::vector<std::string> points = {"1", "12", "250", "300", "", "x", "-5", "65535"};
  const std::vector<std::string> codes = {"al", "ne", "Su", "fi re", "ba"};
  std::mt19937 random(seed);
  std::string file;
  for (int line = 0; line < lines; ++line) {
    for (std::size_t n = 1 + random() % 6; n > 0; --n) file += pieces[random() % pieces.size()];
    if (line % 17 == 0) continue;  // a line of a name alone
    file += "," + points[random() % points.size()] + ",";
    for (std::size_t n = random() % 3; n > 0; --n) file += codes[random() % codes.size()] + " ";
    file += "\n";
  }
  return file;
}

// The hits of a search that has searched nothing before, on a search of its own.
HitLines freshSearch(const std::string& file, const SearchCriteria& criteria) {
  Search fresh{Collation("")};
  fresh.loadBytes(file);
  return fresh.RunSearch(criteria);
}

// One step of a user's: a change of the criteria, or of the loaded file.
struct Step {
  const char* what;
  std::function<void(SearchCriteria&, std::string& file)> change;
};

void type(std::u16string typed, std::vector<Step>& steps) {
  for (const char16_t c : typed) {
    steps.push_back({"types a character", [c](SearchCriteria& criteria, std::string&) { criteria.name += c; }});
  }
}

void erase(std::size_t count, std::vector<Step>& steps) {
  for (std::size_t i = 0; i < count; ++i) {
    steps.push_back({"deletes the last character", [](SearchCriteria& criteria, std::string&) {
                       if (!criteria.name.empty()) criteria.name.pop_back();
                     }});
  }
}

void clear(std::vector<Step>& steps) {
  steps.push_back({"clears the name filter", [](SearchCriteria& criteria, std::string&) { criteria.name.clear(); }});
}

void paste(std::u16string name, std::vector<Step>& steps) {
  steps.push_back({"pastes a name filter", [name](SearchCriteria& criteria, std::string&) { criteria.name = name; }});
}

// How a search splits its lines over threads: one piece on one thread, and many small pieces,
// at most a few a thread, over a few.
struct Split {
  unsigned threads;
  std::size_t linesPerPiece;
};
const Split kSplits[] = {{1, Search::kLinesPerPiece}, {4, 64}, {3, 200}};

TEST(SearchNarrowing, EveryStepOfTypingFindsWhatAFreshSearchFinds) {
  std::vector<Step> steps;
  // Bounds that hold every line's points: with no name filter, every line passes.
  steps.push_back({"widens the bounds to every line's points", [](SearchCriteria& criteria, std::string&) {
                     criteria.lowest = -32768;
                     criteria.highest = 32767;
                   }});
  type(u"llr", steps);
  clear(steps);
  paste(u"llre", steps);
  clear(steps);
  type(u"bar", steps);
  clear(steps);
  steps.push_back({"narrows the bounds back", [](SearchCriteria& criteria, std::string&) {
                     criteria.lowest = 0;
                     criteria.highest = 250;
                   }});
  type(u"fire b", steps);
  erase(3, steps);
  type(u"R", steps);
  steps.push_back({"lowers the upper bound", [](SearchCriteria& criteria, std::string&) { criteria.highest = 12; }});
  type(u"e", steps);
  steps.push_back(
      {"switches to points order", [](SearchCriteria& criteria, std::string&) { criteria.order = SortOrder::Points; }});
  erase(6, steps);
  type(u"ba", steps);
  steps.push_back({"ticks a code", [](SearchCriteria& criteria, std::string&) { criteria.tickedCodes = {"ne"}; }});
  type(u"l", steps);
  steps.push_back({"raises the lower bound", [](SearchCriteria& criteria, std::string&) { criteria.lowest = 5; }});
  steps.push_back({"hides the categories, whose typed codes count then", [](SearchCriteria& criteria, std::string&) {
                     criteria.categoriesShown = false;
                     criteria.typedCodes = u"al";
                   }});
  type(u"L", steps);
  steps.push_back(
      {"types before the name filter", [](SearchCriteria& criteria, std::string&) { criteria.name.insert(0, u"e"); }});
  type(u"e", steps);
  erase(10, steps);
  type(u"\u00E9", steps);
  type(u"r,", steps);  // a comma, which no name holds
  erase(1, steps);
  steps.push_back({"loads another file", [](SearchCriteria&, std::string& file) { file = spellFile(2, false); }});
  type(u"e", steps);
  steps.push_back({"loads a UTF-8 file", [](SearchCriteria&, std::string& file) { file = spellFile(3, true); }});
  erase(1, steps);
  type(u"\u00E9", steps);
  erase(10, steps);
  type(u"Re", steps);
  steps.push_back({"shows the categories again, with no code ticked", [](SearchCriteria& criteria, std::string&) {
                     criteria.categoriesShown = true;
                     criteria.tickedCodes.clear();
                   }});
  type(u"ba", steps);
  steps.push_back({"searches again unchanged", [](SearchCriteria&, std::string&) {}});
  type(u"LL", steps);

  for (const Split& split : kSplits) {
    std::string file = spellFile(1, false);
    Search search{Collation(""), split.threads, split.linesPerPiece};
    search.loadBytes(file);
    SearchCriteria criteria;
    std::size_t stepsWithHits = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const std::string loaded = file;
      steps[i].change(criteria, file);
      if (file != loaded) search.loadBytes(file);
      const HitLines found = search.RunSearch(criteria);
      const HitLines expected = freshSearch(file, criteria);
      ASSERT_EQ(found.lines, expected.lines) << "step " << i << ", which " << steps[i].what << ", on " << split.threads
                                             << " threads, " << split.linesPerPiece << " lines a piece";
      EXPECT_EQ(found.order, expected.order);
      stepsWithHits += found.count() > 0;
    }
    // Steps that find nothing show little.
    EXPECT_GE(stepsWithHits, steps.size() * 4 / 5);
  }
}

// Hits awaiting their order in `order` are the first and the last of `expected`, and fewer.
void expectEndsOf(const HitsAwaitingOrder& ends, const HitLines& expected, SortOrder order,
                  const std::string& context) {
  ASSERT_EQ(ends.count, expected.count()) << context;
  EXPECT_EQ(ends.order, order) << context;
  ASSERT_LT(ends.first.size() + ends.last.size(), expected.count()) << context;
  EXPECT_TRUE(std::equal(ends.first.begin(), ends.first.end(), expected.lines.begin())) << context;
  EXPECT_TRUE(std::equal(ends.last.rbegin(), ends.last.rend(), std::make_reverse_iterator(expected.lines.end())))
      << context;
}

// While the orders are still being worked out, each step finds, without waiting for them, what
// a fresh search finds once they are ready: the hits, or the first and the last of them, from which
// every hit is listed once the orders are there, some at once and some only after the steps
// after them. The searches made again (those a Backspace makes) and those that narrow the last
// one, listed or not, find them as well.
TEST(SearchNarrowing, EveryStepBeforeTheOrdersAreReadyFindsWhatAFreshSearchFinds) {
  std::vector<Step> steps;
  steps.push_back({"widens the bounds to every line's points", [](SearchCriteria& criteria, std::string&) {
                     criteria.lowest = -32768;
                     criteria.highest = 32767;
                   }});
  type(u"r", steps);
  steps.push_back(
      {"switches to points order", [](SearchCriteria& criteria, std::string&) { criteria.order = SortOrder::Points; }});
  type(u"e", steps);
  erase(2, steps);
  type(u"f", steps);
  steps.push_back({"narrows the bounds", [](SearchCriteria& criteria, std::string&) {
                     criteria.lowest = 0;
                     criteria.highest = 250;
                   }});
  type(u"i", steps);
  steps.push_back({"switches to alphabetical order",
                   [](SearchCriteria& criteria, std::string&) { criteria.order = SortOrder::Alphabetical; }});
  erase(1, steps);
  type(u"I", steps);
  erase(2, steps);
  steps.push_back({"ticks a code", [](SearchCriteria& criteria, std::string&) { criteria.tickedCodes = {"ne"}; }});
  type(u"e", steps);

  const std::string file = spellFile(4, false, 120'000);
  for (const Split& split : kSplits) {
    Search search{Collation(""), split.threads, split.linesPerPiece};
    search.loadBytes(file);
    std::optional<LineOrders::Pause> ordersHeld = search.pauseOrders();
    Search ordered{Collation("")};
    ordered.loadBytes(file);
    SearchCriteria criteria;
    std::string unchanged = file;
    std::vector<std::pair<HitsAwaitingOrder, HitLines>> awaited;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      steps[i].change(criteria, unchanged);
      const std::string context = "step " + std::to_string(i) + ", which " + steps[i].what + ", on " +
                                  std::to_string(split.threads) + " threads, " + std::to_string(split.linesPerPiece) +
                                  " lines a piece";
      const Search::FoundWithoutWaiting found = search.RunSearchWithoutWaiting(criteria);
      const HitLines expected = ordered.RunSearch(criteria);
      ASSERT_NE(found.hits.has_value(), found.awaiting.has_value()) << context;
      if (found.hits) {
        ASSERT_EQ(found.hits->lines, expected.lines) << context;
        continue;
      }
      const HitsAwaitingOrder& ends = *found.awaiting;
      expectEndsOf(ends, expected, criteria.order, context);
      if (awaited.size() % 3 == 1) {
        // Listed at once, the orders waited for even while they are held.
        EXPECT_EQ(search.listAwaited(ends).lines, expected.lines) << context;
      }
      awaited.emplace_back(ends, expected);
    }
    ordersHeld.reset();
    EXPECT_GE(awaited.size(), 4u);
    for (const auto& [ends, expected] : awaited) EXPECT_EQ(search.listAwaited(ends).lines, expected.lines);
  }
}

// A search made again while the orders are held serves the ends it found before, in their order
// alone: in the other order it lists its hits afresh.
TEST(SearchNarrowing, ASearchMadeAgainBeforeItsOrderIsReadyServesItsEndsInTheirOrderAlone) {
  const std::string file = spellFile(4, false, 120'000);
  for (const Split& split : kSplits) {
    Search search{Collation(""), split.threads, split.linesPerPiece};
    search.loadBytes(file);
    const std::optional<LineOrders::Pause> ordersHeld = search.pauseOrders();
    Search ordered{Collation("")};
    ordered.loadBytes(file);
    SearchCriteria criteria;
    criteria.lowest = -32768;
    criteria.highest = 32767;
    const std::pair<const char16_t*, SortOrder> steps[] = {{u"", SortOrder::Alphabetical},
                                                           {u"r", SortOrder::Alphabetical},
                                                           {u"r", SortOrder::Points},
                                                           {u"", SortOrder::Points},
                                                           {u"", SortOrder::Alphabetical}};
    for (const auto& [name, order] : steps) {
      criteria.name = name;
      criteria.order = order;
      const std::string context = "\"" + std::string(criteria.name.begin(), criteria.name.end()) + "\" in " +
                                  (order == SortOrder::Points ? "points" : "alphabetical") + " order on " +
                                  std::to_string(split.threads) + " threads";
      const Search::FoundWithoutWaiting found = search.RunSearchWithoutWaiting(criteria);
      ASSERT_TRUE(found.awaiting) << context;
      expectEndsOf(*found.awaiting, ordered.RunSearch(criteria), order, context);
    }
  }
}

// Enough lines for a search to be split over threads: in the first half nearly every name holds
// "fir", more names than a stretch keeps, in the second half few do. Each letter typed drops some
// hits of both halves; the last is typed in front.
TEST(SearchNarrowing, OverThreadsFindsWhatAFreshSearchFinds) {
  const std::vector<std::string> names = {"Fire", "Fir Ball", "Firmament", "Wildfire", "Fir", "FIRE BOLT", "fiery"};
  std::string file;
  for (int line = 0; line < 300'000; ++line) {
    const bool many = line < 150'000 ? line % 5 != 0 : line % 23 == 0;
    file += (many ? names[static_cast<std::size_t>(line) % names.size()] : "Rest") + std::to_string(line % 11) + "," +
            std::to_string(line % 40) + ",Co\n";
  }
  Search search{Collation(""), 7};
  search.loadBytes(file);
  Search fresh{Collation(""), 7};
  SearchCriteria criteria;
  criteria.highest = 30;
  for (const std::u16string typed : {u"f", u"fi", u"fir", u"fire", u"fire ", u"fire b", u"fire", u"FIRE", u"dfire"}) {
    criteria.name = typed;
    const HitLines found = search.RunSearch(criteria);
    fresh.loadBytes(file);
    ASSERT_EQ(found.lines, fresh.RunSearch(criteria).lines) << "for " << std::string(typed.begin(), typed.end());
  }
}

// Lines named "Spell <number>" of 200 bytes each, with points 1 to 9.
std::string spellsOfTwoHundredBytes(std::size_t lines) {
  std::string file;
  for (std::size_t line = 0; line < lines; ++line) {
    std::string text = "Spell " + std::to_string(line) + "," + std::to_string(1 + line % 9) + ",";
    file += text + std::string(199 - text.size(), 'a') + "\n";
  }
  return file;
}

TEST(SearchNarrowing, TypingOnThatKeepsEveryHitSharesTheHitsShown) {
  for (const SortOrder order : {SortOrder::Alphabetical, SortOrder::Points}) {
    Search search(Collation(""), 4, 1000);
    search.loadBytes(spellsOfTwoHundredBytes(20'000));
    SearchCriteria criteria;
    criteria.order = order;
    criteria.highest = 8;
    criteria.name = u"spel";
    const HitLines shown = search.RunSearch(criteria);
    criteria.name = u"spell";
    const HitLines narrowed = search.RunSearch(criteria);
    ASSERT_EQ(narrowed.count(), 20'000u - 20'000u / 9);
    EXPECT_EQ(narrowed.lines.data(), shown.lines.data());
    criteria.name = u"spell 1";
    const HitLines fewer = search.RunSearch(criteria);
    EXPECT_NE(fewer.lines.data(), shown.lines.data());
    EXPECT_EQ(fewer.lines, freshSearch(spellsOfTwoHundredBytes(20'000), criteria).lines);
  }
}

// The names of every line that passes would outgrow their room: none are kept, and the room the
// names before took, an eighth of the text, is handed back.
TEST(SearchNarrowing, ASearchWithoutANameFilterHandsBackTheNamesRoom) {
  Search search(Collation(""), 4, 1000);
  search.loadBytes(spellsOfTwoHundredBytes(20'000));
  SearchCriteria criteria;
  criteria.name = u"spel";
  search.RunSearch(criteria);
  const std::size_t withNames = search.memoryUsed();
  criteria.name.clear();
  criteria.highest = 8;
  const HitLines found = search.RunSearch(criteria);
  EXPECT_EQ(found.count(), 20'000u - 20'000u / 9);
  const std::size_t text = search.spellLines().text().size();
  EXPECT_LT(search.memoryUsed() + text / 16, withNames);
  criteria.name = u"spell 1";
  EXPECT_EQ(search.RunSearch(criteria).lines, freshSearch(spellsOfTwoHundredBytes(20'000), criteria).lines);
}

}  // namespace
}  // namespace quorvane
