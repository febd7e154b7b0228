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

FlaggedNames kept(const std::vector<std::string>& names, std::size_t room = 1 << 20) {
  FlaggedNames kept;
  kept.start(room);
  for (const std::string& name : names) kept.add(name);
  return kept;
}

// Each filter narrows what the one before it kept, as a user typing on does, from names kept
// whole, as for no filter.
TEST(FlaggedNames, KeepOnlyTheLinesWhoseNamesHoldEachFilterInTurn) {
  Flagged flagged = flaggedLines();
  FlaggedNames names = kept(flagged.names);
  ASSERT_TRUE(names.kept());
  for (const std::string filter : {"f", "fi", "fir", "fire", "fireb", "firebal", "firebalx"}) {
    names.keepHolding(filter, flagged.flags);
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
  FlaggedNames names = kept({"Fi", "re", "fire"});
  names.keepHolding("ire", flags);
  EXPECT_EQ(flags, std::vector<std::uint64_t>{0b100});
}

TEST(FlaggedNames, AreLetGoOnceTheyOutgrowTheirRoom) {
  // Each name takes its size byte as well.
  EXPECT_TRUE(kept({"abc", "de"}, 7).kept());
  EXPECT_FALSE(kept({"abc", "de", ""}, 7).kept());
  EXPECT_FALSE(kept({std::string(255, 'a')}, 259).kept());
  EXPECT_TRUE(kept({std::string(255, 'a')}, 260).kept());

  FlaggedNames names = kept({"abc"}, 7);
  names.letGo();
  EXPECT_FALSE(names.kept());
  names.start(3);
  names.add("ab");
  EXPECT_TRUE(names.kept());
}

}  // namespace
}  // namespace quorvane
