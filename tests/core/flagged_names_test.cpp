#include "quorvane/flagged_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "quorvane/text.h"

namespace quorvane {
namespace {

// Names of lines flagged in a few words of flags: some words without a flag, a word with every
// flag, names of every size from empty to well past what one size byte holds, in both cases.
struct Flagged {
  std::vector<std::uint64_t> flags;
  std::vector<std::size_t> lines;  // the flagged lines, in order
  std::vector<std::string> names;  // theirs
};

Flagged flaggedLines() {
  const std::vector<std::string> names = {"",
                                          "Fire",
                                          "fireBALL",
                                          "Wall of Fire",
                                          "ire",
                                          "f",
                                          "FIR",
                                          std::string(254, 'x') + "fire",
                                          std::string(255, 'e'),
                                          std::string(300, 'F') + "ire",
                                          "wildfire",
                                          "Fi re",
                                          "ball",
                                          "Fi Fur"};
  Flagged flagged;
  flagged.flags.assign(5, 0);
  flagged.flags[2] = ~std::uint64_t{0};
  for (std::size_t line = 0; line < flagged.flags.size() * 64; ++line) {
    if (line / 64 != 2 && (line % 7 != 0 || line / 64 == 3)) continue;
    flagged.flags[line / 64] |= std::uint64_t{1} << (line % 64);
    flagged.lines.push_back(line);
    flagged.names.push_back(names[line % names.size()]);
  }
  return flagged;
}

// The stretch of flags that names are kept for, with its stamp.
FlagsStretch stretchOf(const std::vector<std::uint64_t>& flags, std::uint64_t stamp = 1) {
  return {stamp, 0, flags.size()};
}

FlaggedNames kept(const std::vector<std::string>& names, const FlagsStretch& stretch, std::size_t room = 1 << 20) {
  FlaggedNames kept;
  FlaggedNames::Keeping keeping = kept.start(stretch, "", room);
  for (const std::string& name : names) keeping.add(name);
  return kept;
}

// Each filter narrows what the one before it kept, as a user typing on does, from names kept
// whole, as for no filter.
TEST(FlaggedNames, KeepOnlyTheLinesWhoseNamesHoldEachFilterInTurn) {
  Flagged flagged = flaggedLines();
  FlaggedNames names = kept(flagged.names, stretchOf(flagged.flags));
  std::uint64_t stamp = 1;
  for (const std::string filter : {"f", "fi", "fir", "fire", "fireb", "firebal", "firebalx"}) {
    ASSERT_TRUE(names.narrow(stretchOf(flagged.flags, stamp), stamp + 1, filter, flagged.flags));
    ++stamp;
    Flagged expected;
    expected.flags.assign(flagged.flags.size(), 0);
    for (std::size_t i = 0; i < flagged.lines.size(); ++i) {
      if (lowercase(flagged.names[i]).find(filter) == std::string::npos) continue;
      expected.flags[flagged.lines[i] / 64] |= std::uint64_t{1} << (flagged.lines[i] % 64);
      expected.lines.push_back(flagged.lines[i]);
      expected.names.push_back(flagged.names[i]);
    }
    EXPECT_EQ(flagged.flags, expected.flags) << "after \"" << filter << "\"";
    flagged = expected;
  }
}

// The names lie one after another: a filter that only the end of one name and the start of the
// next hold is held by neither.
TEST(FlaggedNames, AFilterAcrossTwoNamesIsHeldByNeither) {
  std::vector<std::uint64_t> flags = {0b111};
  FlaggedNames names = kept({"Fi", "re", "fire"}, stretchOf(flags));
  ASSERT_TRUE(names.narrow(stretchOf(flags), 2, "ire", flags));
  EXPECT_EQ(flags, std::vector<std::uint64_t>{0b100});
}

TEST(FlaggedNames, AreLetGoOnceTheyOutgrowTheirRoom) {
  const FlagsStretch stretch = {1, 0, 1};
  // Each name takes its size byte as well.
  EXPECT_TRUE(kept({"abc", "de"}, stretch, 7).keptFor(stretch, ""));
  EXPECT_FALSE(kept({"abc", "de", ""}, stretch, 7).keptFor(stretch, ""));
  EXPECT_FALSE(kept({std::string(255, 'a')}, stretch, 259).keptFor(stretch, ""));
  EXPECT_TRUE(kept({std::string(255, 'a')}, stretch, 260).keptFor(stretch, ""));

  FlaggedNames names = kept({"abc"}, stretch, 7);
  names.letGo();
  EXPECT_FALSE(names.keptFor(stretch, ""));
  std::vector<std::uint64_t> flags = {0b1};
  EXPECT_FALSE(names.narrow(stretch, 2, "a", flags));
  EXPECT_EQ(flags, std::vector<std::uint64_t>{0b1});
  names.start(stretch, "", 3).add("ab");
  EXPECT_TRUE(names.keptFor(stretch, ""));
}

// Names are read only for the stretch of the flags they were kept for, under a filter that starts
// with theirs: another stamp, another stretch or a filter typed in front finds them not kept, and
// narrowing then changes nothing.
TEST(FlaggedNames, AreReadOnlyForTheFlagsAndTheFilterTheyWereKeptFor) {
  FlaggedNames names;
  FlaggedNames::Keeping keeping = names.start({3, 2, 4}, "fi", 100);
  keeping.add("fire");
  keeping.add("fiend");
  struct Case {
    FlagsStretch stretch;
    const char* filter;
    bool kept;
  };
  const Case cases[] = {
      {{3, 2, 4}, "fi", true},   {{3, 2, 4}, "fir", true},  {{2, 2, 4}, "fir", false}, {{4, 2, 4}, "fir", false},
      {{3, 1, 4}, "fir", false}, {{3, 2, 5}, "fir", false}, {{3, 2, 4}, "f", false},   {{3, 2, 4}, "afi", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(names.keptFor(c.stretch, c.filter), c.kept)
        << c.stretch.stamp << " " << c.stretch.firstWord << "-" << c.stretch.endWord << " " << c.filter;
    std::vector<std::uint64_t> flags = {0, 0, 0b101, 0, 0};
    const std::vector<std::uint64_t> before = flags;
    if (c.kept) continue;
    EXPECT_FALSE(names.narrow(c.stretch, 9, c.filter, flags));
    EXPECT_EQ(flags, before);
  }
  std::vector<std::uint64_t> flags = {0, 0, 0b101, 0, 0};
  ASSERT_TRUE(names.narrow({3, 2, 4}, 4, "fir", flags));
  EXPECT_EQ(flags, (std::vector<std::uint64_t>{0, 0, 0b1, 0, 0}));
  EXPECT_FALSE(names.keptFor({3, 2, 4}, "fir"));
  EXPECT_TRUE(names.keptFor({4, 2, 4}, "fire"));
}

}  // namespace
}  // namespace quorvane
