#include "quorvane/search.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

#include "child_process.h"

namespace quorvane {
namespace {

using Lines = std::vector<std::string>;

// The texts of the hit lines, as whoever shows them reads them.
Lines textsOf(const Search& search, const HitLines& hits) {
  Lines texts;
  std::string scratch;
  for (const std::uint32_t line : hits.lines) texts.emplace_back(search.hitLine(line, hits.order, scratch));
  return texts;
}

class RunSearch : public testing::Test {
 protected:
  RunSearch() : search_(Collation("")) {}

  Lines run(std::string_view file) {
    search_.loadBytes(file);
    return searchAgain();
  }
  Lines searchAgain() {
    const HitLines& hits = search_.RunSearch(criteria_);
    status_ = statusText(hits.count());
    return textsOf(search_, hits);
  }

  Search search_;
  SearchCriteria criteria_;
  std::string status_;
};

const char* const kSpells =
    "Fireball,30,ElFi Co\n"
    "Wildfire,45,ElFi\n"
    "Frost Bolt,20,Ic Co\n"
    "Raise Dead,120,ne\n"
    "Bone Armor,300,ne al\n"
    "Heading\n"
    "Scry,-5,dv\n"
    "Ember,-1,ElFi\n"
    "Gate,65535,Di\n"
    "Wall,70000,Fo\n"
    "Spark,x,Lt fire\n";

TEST_F(RunSearch, WithoutCriteriaListsEveryLineInRange) {
  EXPECT_EQ(run(kSpells), (Lines{"Ember,-1,ElFi", "Fireball,30,ElFi Co", "Frost Bolt,20,Ic Co", "Gate,65535,Di",
                                 "Heading", "Raise Dead,120,ne", "Spark,x,Lt fire", "Wildfire,45,ElFi"}));
  EXPECT_EQ(status_, "There were 8 hits");
}

TEST_F(RunSearch, TheNameFilterLooksOnlyAtTheName) {
  struct Case {
    std::u16string filter;
    Lines hits;
  };
  const Case cases[] = {
      {u"fire", {"Fireball,30,ElFi Co", "Wildfire,45,ElFi"}},
      {u"FIRE", {"Fireball,30,ElFi Co", "Wildfire,45,ElFi"}},
      {u"fire ", {}},
      {u"t b", {"Frost Bolt,20,Ic Co"}},
      {u",", {}},
      {u"30", {}},
      {u"Head", {}},  // a line without commas has an empty name
  };
  for (const Case& c : cases) {
    criteria_.name = c.filter;
    EXPECT_EQ(run(kSpells), c.hits) << std::string(c.filter.begin(), c.filter.end());
  }
}

TEST_F(RunSearch, AMatchCountsOnlyWithinOneName) {
  // Lowercased, the lines lie one after another: "fa,1,x" "ireball,2,y" "fi,3,z" ...
  const char* const file = "Fa,1,x\nIreball,2,y\nfi,3,z\n\nab\ncd,4,w\nEnd,5,fire";
  struct Case {
    std::u16string filter;
    Lines hits;
  };
  const Case cases[] = {
      {u"xire", {}},                 // from one line's categories into the next name
      {u"fa,", {}},                  // past the end of the name
      {u"fi", {"fi,3,z"}},           // up to the last character of the name
      {u"f", {"Fa,1,x", "fi,3,z"}},  // one character
      {u"bcd", {}},                  // from a line without commas into the next
      {u"cd", {"cd,4,w"}},           // after an empty line and a line without commas
      {u"fire", {}},                 // only in the last line's categories
      {u"e", {"End,5,fire", "Ireball,2,y"}},
  };
  for (const Case& c : cases) {
    criteria_.name = c.filter;
    EXPECT_EQ(run(file), c.hits) << std::string(c.filter.begin(), c.filter.end());
  }
}

TEST(Orders, AreTheSameWhetherWorkedOutOnOneThreadOrMany) {
  std::string file;
  for (int i = 0; i < 5000; ++i) {
    file += (i % 3 == 0   ? "beta"
             : i % 3 == 1 ? "Alpha"
                          : "alpha") +
            std::to_string(i % 97) + "," + std::to_string(i % 13) + ",x\n";
  }
  Search single(Collation(""), 1);
  Search many(Collation(""), 7);
  single.loadBytes(file);
  many.loadBytes(file);
  for (const SortOrder order : {SortOrder::Alphabetical, SortOrder::Points}) {
    const std::vector<std::uint32_t>& lines = single.order(order);
    EXPECT_EQ(lines, many.order(order));
    // Lines that compare equal keep their file order.
    for (std::size_t k = 1; k < lines.size(); ++k) {
      std::string a, b;
      if (single.hitLine(lines[k - 1], order, a) == single.hitLine(lines[k], order, b)) {
        EXPECT_LT(lines[k - 1], lines[k]);
      }
    }
  }
}

// Enough lines for a search to be split over threads: names with "fire" in them, names ending in
// "fi" before a name starting with "re" (which only the joined text of two lines has), and
// points and categories that vary.
TEST(RunSearchOverThreads, FindsWhatOneThreadFinds) {
  std::string file;
  std::size_t expected = 0;
  for (int i = 0; i < 400'000; ++i) {
    // Every 64th line is one, since a search splits the lines at multiples of 64.
    const bool fire = i % 7 == 0 || i % 64 == 0;
    const int points = i % 50;
    const bool co = i % 3 == 0 || i % 64 == 0;
    file += (fire         ? "Fire"
             : i % 5 == 0 ? "Wifi"
                          : "Rest") +
            std::to_string(i) + (i % 5 == 0 ? "fi" : "") + "," + std::to_string(points) + (co ? ",ElFi Co\n" : ",Ic\n");
    expected += fire && points <= 30 && co;
  }
  Search single(Collation(""), 1);
  Search many(Collation(""), 7);
  single.loadBytes(file);
  many.loadBytes(file);
  SearchCriteria criteria;
  criteria.name = u"FIRE";
  criteria.highest = 30;
  criteria.tickedCodes = {"Co"};
  for (const SortOrder order : {SortOrder::Alphabetical, SortOrder::Points}) {
    criteria.order = order;
    const HitLines found = many.RunSearch(criteria);
    EXPECT_EQ(found.count(), expected);
    EXPECT_EQ(found.lines, single.RunSearch(criteria).lines);
  }
  criteria = SearchCriteria();
  EXPECT_EQ(many.RunSearch(criteria).lines, single.RunSearch(criteria).lines);
}

// Under an address-space limit no thread's stack can be mapped: the orders and the search are
// then worked out on the calling thread, with the same hits.
TEST(Orders, WithoutAThreadToSpareTheyAreWorkedOutAllTheSame) {
  if (!test::kAddressSpaceCanBeLimited) GTEST_SKIP() << test::kNoAddressSpaceLimit;
  std::string file;
  for (int i = 0; i < 2000; ++i)
    file += "Spell" + std::to_string(i * 7919 % 2000) + "," + std::to_string(i % 90) + ",x\n";
  EXPECT_EQ(test::inChildProcess([&] {
              SearchCriteria criteria;
              criteria.order = SortOrder::Points;
              Search withThreads(Collation(""), 4);
              withThreads.loadBytes(file);
              const HitLines expected = withThreads.RunSearch(criteria);
              Search withoutThreads(Collation(""), 4);
              if (std::string failed = test::limitAddressSpace(4u << 20); !failed.empty()) return failed;
              try {
                withoutThreads.loadBytes(file);
                return withoutThreads.RunSearch(criteria).lines == expected.lines ? std::string()
                                                                                  : std::string("other hits");
              } catch (const std::exception& error) {
                return std::string(error.what());
              }
            }),
            "");
}

// Loads, searches in both orders, reloads and destruction, each while the orders are worked out,
// on several threads: what ThreadSanitizer watches for races between the search and the orders.
TEST(Orders, StandLoadsSearchesReloadsAndDestructionWhileWorkedOut) {
  std::string large;
  for (int i = 0; i < 100'003; ++i)
    large += "Spell" + std::to_string(i * 7919 % 100'003) + "," + std::to_string(i % 90) + ",x\n";
  // The lines do not split evenly over the search's threads, and the search with no name filter
  // flags every line.
  SearchCriteria alphabetical;
  SearchCriteria points;
  points.name = std::u16string(u"11");
  points.order = SortOrder::Points;
  std::size_t pointsHits = 0;
  for (int round = 0; round < 4; ++round) {
    Search search(Collation(""), 4);
    search.loadBytes(large);
    if (round % 2 == 0) {
      EXPECT_EQ(search.RunSearch(alphabetical).count(), 100'003u) << round;
    }
    const std::size_t hits = search.RunSearch(points).count();
    if (round == 0) pointsHits = hits;
    EXPECT_EQ(hits, pointsHits) << round;
    search.loadBytes(large);
    EXPECT_EQ(search.RunSearch(alphabetical).count(), 100'003u) << round;
    search.loadBytes(large);  // and destroyed while its orders are still being worked out
  }
}

TEST(Orders, ANewLoadReplacesOrdersStillBeingWorkedOut) {
  std::string large;
  for (int i = 0; i < 200000; ++i) large += "Spell" + std::to_string(i) + ",1,x\n";
  Search search(Collation(""));
  search.loadBytes(large);
  search.loadBytes("b,2,x\na,1,x");
  SearchCriteria criteria;
  EXPECT_EQ(textsOf(search, search.RunSearch(criteria)), (Lines{"a,1,x", "b,2,x"}));
  criteria.order = SortOrder::Points;
  EXPECT_EQ(textsOf(search, search.RunSearch(criteria)), (Lines{"1,a,x", "2,b,x"}));
  search.loadBytes(large);  // and destroyed while its orders are still being worked out
}

TEST_F(RunSearch, PointsOutsideTheBoundsFailUnlessThereAreNone) {
  criteria_.lowest = 100;
  criteria_.highest = 50;
  EXPECT_EQ(run(kSpells), (Lines{"Ember,-1,ElFi", "Gate,65535,Di", "Heading", "Spark,x,Lt fire"}));

  criteria_.lowest = -10;
  criteria_.highest = 4464;
  const Lines wide = run(kSpells);
  EXPECT_NE(std::find(wide.begin(), wide.end(), "Scry,-5,dv"), wide.end());
  EXPECT_NE(std::find(wide.begin(), wide.end(), "Wall,70000,Fo"), wide.end());
  EXPECT_NE(std::find(wide.begin(), wide.end(), "Bone Armor,300,ne al"), wide.end());
}

TEST_F(RunSearch, CategoriesComeFromTheBoxesOrTheTypedCodes) {
  criteria_.tickedCodes = {"ne"};
  EXPECT_EQ(run(kSpells), (Lines{"Raise Dead,120,ne"}));

  criteria_.categoriesShown = false;
  criteria_.typedCodes = u"elfi  co";
  EXPECT_EQ(run(kSpells), (Lines{"Fireball,30,ElFi Co"}));

  criteria_.typedCodes = u"fire";  // a line without commas is all categories text
  EXPECT_EQ(run("Heading fire\nSpark,x,Lt fire\nFireball,1,al"), (Lines{"Heading fire", "Spark,x,Lt fire"}));
}

TEST_F(RunSearch, PointsOrderIsByValueThenByHitLine) {
  criteria_.order = SortOrder::Points;
  EXPECT_EQ(run("Alpha,5,x\nBeta,100,x\nGamma,25,x"), (Lines{"5,Alpha,x", "25,Gamma,x", "100,Beta,x"}));
  EXPECT_EQ(run("b,12,x\na,$C,x\nc, 12,x\nHeading\nd,+12,x\nOne,Comma\n\ne,-1,x"),
            (Lines{"-1,e,x", ",,", ",,Heading", ",One,Comma", " 12,c,x", "+12,d,x", "$C,a,x", "12,b,x"}));
  EXPECT_EQ(status_, "There were 8 hits");
}

TEST_F(RunSearch, AlphabeticalOrderIgnoresCase) {
  EXPECT_EQ(run("Gamma,1,x\nbeta,1,x\nAlpha,1,x"), (Lines{"Alpha,1,x", "beta,1,x", "Gamma,1,x"}));
}

TEST_F(RunSearch, HitLinesInPointsOrderAreCutToTheLongestText) {
  criteria_.order = SortOrder::Points;
  const std::string name(200, 'n');
  const std::string line = name + "," + std::string(254 - name.size(), 'c');  // 255 characters, one comma
  const Lines hits = run(line);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0], ("," + line).substr(0, 255));
}

TEST_F(RunSearch, DuplicatesAreListedAndRepeatedSearchesAgree) {
  const Lines first = run("Twin,1,x\nTwin,1,x\nOther,2,x");
  EXPECT_EQ(first, (Lines{"Other,2,x", "Twin,1,x", "Twin,1,x"}));
  EXPECT_EQ(searchAgain(), first);
}

TEST_F(RunSearch, StatusCountsWithoutASingular) {
  run("Only,1,x");
  EXPECT_EQ(status_, "There were 1 hits");
  EXPECT_EQ(run(""), Lines{});
  EXPECT_EQ(status_, "There were 0 hits");
}

TEST_F(RunSearch, TypedTextIsMatchedInTheFileEncoding) {
  const std::string utf8File = "Z\xC3\xA4hmung,5,ne\nZahl,5,ne";
  const std::string ansiFile = "Z\xE4hmung,5,ne\nZahl,5,ne";
  criteria_.name = u"z\u00E4h";
  EXPECT_EQ(run(utf8File), (Lines{"Z\xC3\xA4hmung,5,ne"}));
  EXPECT_EQ(run(ansiFile), (Lines{"Z\xE4hmung,5,ne"}));
  criteria_.name = u"\u00C4";  // capitals outside A-Z are not folded
  EXPECT_EQ(run(utf8File), Lines{});
  criteria_.name = u"z\u0101";  // not in Windows-1252: matches nothing rather than "za"
  EXPECT_EQ(run(ansiFile), Lines{});
}

TEST_F(RunSearch, AnInvalidByteOfAUtf8FileMatchesNothingTyped) {
  const std::string file =
      "Caf\xC3\xA9 \xFF,5,en\n\xC3\x89"
      "clair,8,Lt";
  criteria_.name = u"\u00E9";
  EXPECT_EQ(run(file), (Lines{"Caf\xC3\xA9 \xFF,5,en"}));
  for (const std::u16string typed : {u"\uFFFD", u"\u00FF", u"\u00E9 \uFFFD", u"\u00E9 \u00FF"}) {
    criteria_.name = typed;
    EXPECT_EQ(run(file), Lines{});
  }
  criteria_.name.clear();
  criteria_.order = SortOrder::Points;
  EXPECT_EQ(run(file), (Lines{"5,Caf\xC3\xA9 \xFF,en",
                              "8,\xC3\x89"
                              "clair,Lt"}));
}

// A search that every line passes, by its criteria or by its name filter, hands out its order
// itself, whatever the count of lines next to a multiple of 64; one that misses some lines holds
// hits of its own.
TEST(RunSearchOfEveryLine, SharesItsOrderAndOneThatMissesLinesDoesNot) {
  for (const std::size_t lines : {2u, 63u, 64u, 65u, 130u}) {
    std::string file;
    for (std::size_t i = 0; i < lines; ++i) file += "L" + std::to_string(i) + "," + std::to_string(i % 5) + ",x\n";
    Search search(Collation(""));
    search.loadBytes(file);
    SearchCriteria everyLine;
    everyLine.lowest = 0;
    everyLine.highest = 4;
    SearchCriteria everyName = everyLine;
    everyName.name = u"l";
    SearchCriteria allButSome = everyName;
    allButSome.lowest = 1;
    for (const SearchCriteria& criteria : {everyLine, everyName}) {
      const HitLines hits = search.RunSearch(criteria);
      EXPECT_EQ(hits.count(), lines) << lines << " lines";
      EXPECT_EQ(hits.lines.bytesHeld(), 0u) << lines << " lines";
    }
    const HitLines hits = search.RunSearch(allButSome);
    EXPECT_EQ(hits.count(), lines - (lines + 4) / 5) << lines << " lines";
    EXPECT_GT(hits.lines.bytesHeld(), 0u) << lines << " lines";
  }
}

TEST(ListAllLines, GivesEveryLineInFileOrder) {
  Search search(Collation(""));
  search.loadBytes("b,1,x\n\na,2,x\nHeading");
  EXPECT_EQ(textsOf(search, search.listAllLines()), (Lines{"b,1,x", "", "a,2,x", "Heading"}));
  search.loadBytes("");
  EXPECT_EQ(search.listAllLines().count(), 0u);
}

}  // namespace
}  // namespace quorvane
