#include "quorvane/categories.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fake_form.h"

namespace quorvane {
namespace {

using testing_support::FakeForm;

WantedCategories wantedFor(const FakeForm& form, Encoding encoding = Encoding::Windows1252) {
  WantedCategories wanted = {"stale"};
  GetCategories(form, wanted, encoding);
  return wanted;
}

TEST(CategoryTable, HoldsThirtyFourDistinctBoxesAndCodes) {
  std::set<std::string_view> names, codes;
  for (const CategoryBox& box : kCategoryTable) {
    names.insert(box.boxName);
    codes.insert(box.code);
  }
  EXPECT_EQ(names.size(), kCategoryCount);
  EXPECT_EQ(codes.size(), kCategoryCount);
  EXPECT_EQ(kCategoryTable[2].code, "ELFl");
  EXPECT_EQ(kCategoryTable[18].boxName, "elWa");
}

TEST(GetCategories, TickedBoxesCountWhileTheGroupIsShown) {
  FakeForm form;
  form.typedCodes = u"al";
  EXPECT_EQ(wantedFor(form), WantedCategories{});

  form.tick("cbSu");
  form.tick("cbNe");
  form.tick("cbElFl");
  // Table order, lowercased: Flesh comes before Necromancy and Summoning.
  EXPECT_EQ(wantedFor(form), (WantedCategories{"elfl", "ne", "su"}));
}

TEST(GetCategories, TypedCodesCountWhileTheGroupIsHidden) {
  struct Case {
    std::u16string typed;
    WantedCategories wanted;
  };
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
    FakeForm form;
    form.shown = false;
    form.tick("cbAl");
    form.typedCodes = c.typed;
    EXPECT_EQ(wantedFor(form), c.wanted) << testing::PrintToString(std::string(c.typed.begin(), c.typed.end()));
  }
}

TEST(GetCategories, TypedCharactersTheFileCannotHoldMatchNothing) {
  FakeForm form;
  form.shown = false;
  form.typedCodes = u"n\u0101";  // ā is not in Windows-1252
  const WantedCategories wanted = wantedFor(form, Encoding::Windows1252);
  ASSERT_EQ(wanted.size(), 1u);
  EXPECT_FALSE(MatchCategory(wanted, "na ne no"));
  EXPECT_EQ(wantedFor(form, Encoding::Utf8), WantedCategories{"n\xC4\x81"});
}

TEST(MatchCategory, EveryWantedCodeMustOccurSomewhere) {
  struct Case {
    WantedCategories wanted;
    std::string categories;
    bool matches;
  };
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
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchCategory(c.wanted, c.categories), c.matches) << c.categories;
  }
}

}  // namespace
}  // namespace quorvane
