/*
 * Checks how wanted category codes are gathered from search criteria and then matched against a
 * line's categories. The gathering tests go through one helper, which runs GetCategories on fresh
 * criteria and hands back the resulting list. The matching tests feed MatchCategory hand-written
 * lists, and one test joins both steps.
 */
#include "quorvane/categories.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

WantedCategories wantedFor(const SearchCriteria& criteria, Encoding encoding = Encoding::Windows1252) {
  // Starts non-empty so that a GetCategories that appended, or left the list alone when no code is
  // wanted, would fail.
  WantedCategories wanted = {"stale"};
  GetCategories(criteria, encoding, wanted);
  return wanted;
}

TEST(GetCategories, TickedBoxesCountWhileTheGroupIsShown) {
  SearchCriteria criteria;
  criteria.typedCodes = u"al";
  EXPECT_EQ(wantedFor(criteria), WantedCategories{});

  // In the boxes' order, lowercased.
  criteria.tickedCodes = {"ELFl", "ne", "Su"};
  EXPECT_EQ(wantedFor(criteria), (WantedCategories{"elfl", "ne", "su"}));
}

TEST(GetCategories, TypedCodesCountWhileTheGroupIsHidden) {
  struct Case {
    std::u16string typed;
    WantedCategories wanted;
  };
  // Only spaces separate codes, and runs of them yield no empty code; a comma or tab stays inside
  // its code, and repeats are kept.
  const Case cases[] = {
      {u"", {}},
      {u"ne", {"ne"}},
      {u"Ne Su", {"ne", "su"}},
      {u"Ne  Su", {"ne", "su"}},
      {u" ne", {"ne"}},
      {u"ne ", {"ne"}},
      {u"   ", {}},
      {u"ne,al", {"ne,al"}},
      {u"ne\tal", {"ne\tal"}},
      {u"ne ne", {"ne", "ne"}},
      {u"ELFL  elwa   Co ", {"elfl", "elwa", "co"}},
  };
  for (const Case& c : cases) {
    SearchCriteria criteria;
    criteria.categoriesShown = false;
    // Ticked but hidden: "al" must turn up in no result.
    criteria.tickedCodes = {"al"};
    criteria.typedCodes = c.typed;
    EXPECT_EQ(wantedFor(criteria), c.wanted) << testing::PrintToString(std::string(c.typed.begin(), c.typed.end()));
  }
}

TEST(GetCategories, TypedCharactersTheFileCannotHoldMatchNothing) {
  SearchCriteria criteria;
  criteria.categoriesShown = false;
  criteria.typedCodes = u"n\u0101";  // ā is not in Windows-1252
  const WantedCategories wanted = wantedFor(criteria, Encoding::Windows1252);
  // The code must stay in the list: an empty list matches every line.
  ASSERT_EQ(wanted.size(), 1u);
  EXPECT_FALSE(MatchCategory(wanted, "na ne no"));
  EXPECT_EQ(wantedFor(criteria, Encoding::Utf8), WantedCategories{"n\xC4\x81"});
}

TEST(MatchCategory, EveryWantedCodeMustOccurSomewhere) {
  struct Case {
    WantedCategories wanted;
    std::string categories;
    bool matches;
  };
  // Codes match as substrings, so "el" is found in "shell", but "elfl" is not found across the
  // space in "el fl".
  const Case cases[] = {
      {{}, "", true},
      {{}, "anything", true},
      {{"ne"}, "al ne", true},
      {{"ne", "su"}, "ne su", true},
      {{"ne", "su"}, "ne al", false},
      {{"su", "ne"}, "al ne", false},
      {{"el"}, "elfi", true},
      {{"el"}, "shell", true},
      {{"elfl"}, "el fl", false},
      {{"ne"}, "", false},
      {{"ne", "elfi"}, "AL NE ElFi", true},
  };
  // Read from a longer text too, as in the loaded text, whose next bytes hold every code: only
  // the categories' own bytes count.
  const std::string after = "ne su elfl al NE" + std::string(64, ' ');
  for (const Case& c : cases) {
    EXPECT_EQ(MatchCategory(c.wanted, c.categories), c.matches) << c.categories;
    const std::string text = c.categories + after;
    // For {"ne", "su"} and "ne al", reading on would find "su" in the bytes after and wrongly
    // match.
    const std::string_view categories(text.data(), c.categories.size());
    EXPECT_EQ(MatchCategory(c.wanted, categories, text.data() + text.size()), c.matches) << c.categories << ", read on";
  }
}

}  // namespace
}  // namespace quorvane
