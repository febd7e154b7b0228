#include "quorvane/line_orders.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <new>
#include <numeric>
#include <string>

#include "child_process.h"
#include "quorvane/hit_lines.h"
#include "quorvane/worker_pool.h"

namespace quorvane {
namespace {

// Both orders by plain comparisons of the hit lines: by points value first in points order, by
// collation, then by line number.
std::vector<std::uint32_t> comparedOrder(const SpellLines& lines, SortOrder order, const Collation& collation) {
  std::vector<std::uint32_t> sorted(lines.size());
  std::iota(sorted.begin(), sorted.end(), 0u);
  std::stable_sort(sorted.begin(), sorted.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (order == SortOrder::Points && lines.pointsValue(a) != lines.pointsValue(b)) {
      return lines.pointsValue(a) < lines.pointsValue(b);
    }
    std::string scratchA, scratchB;
    return collation.compare(hitLine(lines, a, order, scratchA), hitLine(lines, b, order, scratchB), lines.encoding()) <
           0;
  });
  return sorted;
}

// Lines whose keys are the same for a long way and then differ at every depth a sort looks at
// in steps (one byte after another past 8, 16 and 24 bytes), keys that are the same but for
// accents, case or nothing at all (a soft hyphen), keys shorter than a step, lines of plain letters and others
// with none, one or two commas, and enough lines to span pieces and stretches of the work.
std::string manyTies() {
  // The soft hyphen weighs nothing: its line's key is that of the line without it.
  const std::array<std::string, 7> starts = {"Summon Greater Elemental of the Deep Sea",
                                             "Summon Greater Elemental",
                                             "Summon Gre\xC2\xAD"
                                             "ater Elemental",
                                             "Sum",
                                             "R\xC3\xA9sum\xC3\xA9 of Ages",
                                             "resume of ages",
                                             ""};
  std::string file;
  for (int i = 0; i < 40'000; ++i) {
    const int spread = i * 7919 % 97;
    file += starts[static_cast<std::size_t>(i) % starts.size()];
    if (spread % 3 != 0)
      file += std::string(static_cast<std::size_t>(spread % 29), 'a' + static_cast<char>(spread % 5));
    if (i % 11 != 0) file.append(",").append(std::to_string(spread % 7 - 1));
    file += i % 13 == 5 ? "\n" : ",Fi\n";
  }
  return file;
}

// More lines alike than any stretch of the work holds, whose keys end the same at once (empty
// lines) or only past a few heads (a long name), among a few others.
std::string manyAlike() {
  std::string file;
  for (int i = 0; i < 6'000; ++i) {
    file += i % 3 == 0   ? "\n"
            : i % 3 == 1 ? "Summon Greater Elemental of the Deep Sea,12,Su\n"
                         : "Fire " + std::to_string(i) + "\n";
  }
  return file;
}

// Lines of plain letters alike but for one character, the last of the name or of the points, in
// every place a key may be read on from: names of every length behind points of one to four digits,
// the same value written with and without leading zeros. In points order the name and the points
// trade places, so that each field ends at every byte of the heads read past the first.
std::string fieldsEndingAtEveryByte() {
  std::string file;
  for (const std::string points : {"7", "12", "012", "0012", "250"}) {
    for (std::size_t length = 1; length <= 30; ++length) {
      for (const char last : {'y', 'x', 'a'}) {
        file += std::string(length - 1, 'n') + last + "," + points + ",Co Su Fi Ne Al El\n";
        file += std::string(length, 'm') + "," + points.substr(0, points.size() - 1) + last + ",Co\n";
      }
    }
  }
  return file;
}

// Calls `sort` with each file whose lines are hard to sort, loaded, and with `more`, if any.
void forEachHardFile(const std::function<void(const char* what, const SpellLines& lines)>& sort,
                     const std::string& more = {}) {
  for (const auto& [what, file] :
       {std::pair{"many ties", manyTies()}, std::pair{"many alike", manyAlike()},
        std::pair{"fields ending at every byte", fieldsEndingAtEveryByte()}, std::pair{"more", more}}) {
    if (file.empty()) continue;
    SpellLines lines;
    lines.loadBytes(file);
    sort(what, lines);
  }
}

TEST(SortLines, OrdersAsPlainComparisonsDoOnAnyNumberOfThreads) {
  const Collation collation("");
  const Abandonment abandoned = [](SortStage) { return false; };
  forEachHardFile([&](const char* what, const SpellLines& lines) {
    for (const SortOrder order : {SortOrder::Alphabetical, SortOrder::Points}) {
      const std::vector<std::uint32_t> expected = comparedOrder(lines, order, collation);
      for (const std::size_t threads : {1, 3, 8}) {
        EXPECT_EQ(sortLines(lines, order, collation, threads, abandoned), expected)
            << what << ", " << (order == SortOrder::Points ? "points order, " : "alphabetical order, ") << threads
            << " threads";
      }
    }
  });
}

// Lines keyed in parts of a few values at a time come in points order as all keyed at once do: a
// part a value, parts of a few values, and values with more lines than a part would hold.
TEST(SortLines, LinesKeyedInPartsComeInPointsOrder) {
  const Collation collation("");
  const Abandonment abandoned = [](SortStage) { return false; };
  forEachHardFile([&](const char* what, const SpellLines& lines) {
    const std::vector<std::uint32_t> expected = comparedOrder(lines, SortOrder::Points, collation);
    for (const std::size_t parts : {lines.size(), std::size_t{2}, std::size_t{5}, std::size_t{40}}) {
      for (const std::size_t threads : {1, 3, 8}) {
        EXPECT_EQ(sortLines(lines, SortOrder::Points, collation, threads, abandoned, parts), expected)
            << what << ", in " << parts << " parts, " << threads << " threads";
      }
    }
  });
}

// Some of the lines, sorted on their own, come in the order they have among all lines: every third,
// the lines of one piece of keying and of none, and a few scattered ones.
TEST(SortLines, SomeLinesSortedOnTheirOwnKeepTheirPlacesInTheWholeOrder) {
  const Collation collation("");
  const Abandonment abandoned = [](SortStage) { return false; };
  forEachHardFile([&](const char* what, const SpellLines& lines) {
    const auto count = static_cast<std::uint32_t>(lines.size());
    std::vector<std::vector<std::uint32_t>> subsets(4);
    for (std::uint32_t line = 0; line < count; ++line) {
      if (line % 3 == 1) subsets[0].push_back(line);
      if (line >= 4096 && line < 8192) subsets[1].push_back(line);
      if (line * 7919u % 1013 == 0) subsets[3].push_back(line);
    }
    for (const SortOrder order : {SortOrder::Alphabetical, SortOrder::Points}) {
      const std::vector<std::uint32_t> whole = sortLines(lines, order, collation, 1, abandoned);
      for (const std::size_t threads : {1, 3, 8}) {
        WorkerPool workers(threads, "test");
        for (const std::vector<std::uint32_t>& some : subsets) {
          std::vector<std::uint32_t> expected;
          std::copy_if(whole.begin(), whole.end(), std::back_inserter(expected),
                       [&](std::uint32_t line) { return std::binary_search(some.begin(), some.end(), line); });
          EXPECT_EQ(sortSomeLines(lines, some, order, collation, workers), expected)
              << what << ", " << some.size() << " lines, " << threads << " threads";
        }
      }
    }
  });
}

// The ends of some lines' list, sorted on their own, are the first and the last lines of the
// whole list of them in the order: at least as many as asked for, fewer than all, and every line
// whose key begins as the last of the first, or the first of the last, does: for every line, every
// third, those of one piece of keying and of none, and a few scattered ones, on any number of
// threads. Ends that would be all the lines, or would take many more than asked for, are none;
// each file has ends of some of them. In Swedish "a" and a combining diaeresis are "ä", which
// comes after "z": a letter's weight goes into a key only where the character after it is ASCII.
TEST(SortLines, TheEndsOfSomeLinesAreThoseOfTheirWholeList) {
  // Pieces of keying enough for each thread to look at the first bytes of lines after its first.
  std::string combining;
  for (int i = 0; i < 120'000; ++i) {
    combining +=
        std::array<const char*, 6>{
            "a\xCC\x88", "z", "a", "o\xCC\x88n", "A-", "za\xCC\x88"}[static_cast<std::size_t>(i) % 6] +
        std::to_string(i * 7919 % 120'000) + "," + std::to_string(i % 7) + ",x\n";
  }
  for (const char* const locale : {"", "sv"}) {
    const Collation collation(locale);
    const Abandonment abandoned = [](SortStage) { return false; };
    forEachHardFile(
        [&](const char* what, const SpellLines& lines) {
          int endsSorted = 0;
          const auto count = static_cast<std::uint32_t>(lines.size());
          std::vector<std::vector<std::uint64_t>> subsets(4, std::vector<std::uint64_t>((count + 63) / 64));
          for (std::uint32_t line = 0; line < count; ++line) {
            const std::uint64_t bit = std::uint64_t{1} << (line % 64);
            subsets[0][line / 64] |= bit;
            if (line % 3 == 1) subsets[1][line / 64] |= bit;
            if (line >= 4096 && line < 8192) subsets[2][line / 64] |= bit;
            if (line * 7919u % 1013 == 0) subsets[3][line / 64] |= bit;
          }
          for (const SortOrder order : {SortOrder::Alphabetical, SortOrder::Points}) {
            const std::vector<std::uint32_t> whole = sortLines(lines, order, collation, 1, abandoned);
            for (const std::size_t threads : {1, 3, 8}) {
              WorkerPool workers(threads, "test");
              for (const std::vector<std::uint64_t>& flags : subsets) {
                std::vector<std::uint32_t> expected;
                std::copy_if(whole.begin(), whole.end(), std::back_inserter(expected),
                             [&](std::uint32_t line) { return (flags[line / 64] >> (line % 64)) & 1u; });
                for (const std::size_t atLeast : {1u, 7u, 100u, 2048u}) {
                  const std::optional<EndsOfOrder> ends =
                      sortEndsOfFlagged(lines, flags, order, collation, workers, atLeast);
                  const std::string context = std::string(what) + ", " + std::to_string(expected.size()) + " lines, " +
                                              std::to_string(threads) + " threads, at least " + std::to_string(atLeast);
                  if (!ends) continue;
                  ++endsSorted;
                  ASSERT_GE(ends->first.size(), atLeast) << context;
                  ASSERT_GE(ends->last.size(), atLeast) << context;
                  ASSERT_LT(ends->first.size() + ends->last.size(), expected.size() + 1) << context;
                  EXPECT_TRUE(std::equal(ends->first.begin(), ends->first.end(), expected.begin())) << context;
                  EXPECT_TRUE(std::equal(ends->last.rbegin(), ends->last.rend(), expected.rbegin())) << context;
                }
              }
            }
          }
          EXPECT_GT(endsSorted, 0) << what << " in the locale \"" << locale << '"';
        },
        combining);
  }
}

// Work abandoned at the first look of a stage stops at the next look of each of its pieces and
// workers, and no later stage starts: keying looks every few thousand lines, splitting and sorting
// every few thousand steps (lines counted or moved, comparisons), so each stops within
// milliseconds. The lines are keyed in pieces of 4,096, all at once or, on one thread, whose looks
// fall in every stage of each part, in four parts of a few values.
TEST(SortLines, AbandonedWorkStopsAtItsNextLookInEveryStage) {
  SpellLines lines;
  lines.loadBytes(manyTies());
  const Collation collation("");
  const std::size_t pieces = (lines.size() + (1u << 12) - 1) >> 12;
  for (const SortStage stage : {SortStage::Keying, SortStage::Splitting, SortStage::Sorting}) {
    for (const auto& [threads, parts] :
         {std::pair<std::size_t, std::size_t>{1, 1}, std::pair<std::size_t, std::size_t>{4, 1}, {1, 4}}) {
      std::atomic<bool> abandoned{false};
      std::atomic<int> looksAfter{0};
      std::atomic<int> looksLater{0};
      const Abandonment abandonAtStage = [&](SortStage at) {
        if (abandoned) ++looksAfter;
        if (at > stage) ++looksLater;
        if (at == stage) abandoned = true;
        return abandoned.load();
      };
      const std::string what = "stage " + std::to_string(static_cast<int>(stage)) + ", " + std::to_string(threads) +
                               " threads, " + std::to_string(parts) + " parts";
      EXPECT_THROW(sortLines(lines, SortOrder::Points, collation, threads, abandonAtStage, parts), OrderAbandoned)
          << what;
      EXPECT_TRUE(abandoned) << what;
      EXPECT_EQ(looksLater, 0) << what;
      EXPECT_LE(static_cast<std::size_t>(looksAfter), pieces + threads) << what;
    }
  }
}

TEST(SortLines, OrdersNoLinesAndOneLine) {
  const Collation collation("");
  const Abandonment abandoned = [](SortStage) { return false; };
  SpellLines lines;
  EXPECT_TRUE(sortLines(lines, SortOrder::Alphabetical, collation, 4, abandoned).empty());
  lines.loadBytes("Only,1,x");
  EXPECT_EQ(sortLines(lines, SortOrder::Points, collation, 4, abandoned), std::vector<std::uint32_t>{0});
}

// While paused, for a search, the orders still come when asked for, the pause lifted while they
// are waited for, and go on once it is let go.
TEST(LineOrders, OrdersAskedForWhilePausedAreWorkedOut) {
  SpellLines lines;
  lines.loadBytes(manyTies());
  const Collation collation("");
  const Abandonment abandoned = [](SortStage) { return false; };
  for (const bool askedWhilePaused : {true, false}) {
    LineOrders orders(lines, collation, 4);
    {
      const LineOrders::Pause paused(orders);
      const LineOrders::Pause pausedToo(orders);
      if (askedWhilePaused) {
        EXPECT_EQ(orders.get(SortOrder::Points), sortLines(lines, SortOrder::Points, collation, 1, abandoned));
      }
    }
    EXPECT_EQ(orders.get(SortOrder::Alphabetical), sortLines(lines, SortOrder::Alphabetical, collation, 1, abandoned));
    EXPECT_EQ(orders.get(SortOrder::Points), sortLines(lines, SortOrder::Points, collation, 1, abandoned));
  }
}

// Orders worked out under an address-space limit too small for their keyed lines run out of
// memory; once the limit is lifted, asking for an order works it out after all. The keyed lines
// of so many lines are too large to come from memory the program has mapped already.
TEST(LineOrders, AnOrderThatRanOutOfMemoryIsWorkedOutWhenAskedForAgain) {
  if (!test::kAddressSpaceCanBeLimited) GTEST_SKIP() << test::kNoAddressSpaceLimit;
  SpellLines lines;
  lines.loadBytes(std::string(2'100'000, '\n'));
  const Collation collation("");
  EXPECT_EQ(test::inChildProcess([&] {
              const Abandonment abandoned = [](SortStage) { return false; };
              const std::vector<std::uint32_t> expected =
                  sortLines(lines, SortOrder::Alphabetical, collation, 1, abandoned);
              if (std::string failed = test::limitAddressSpace(4u << 20); !failed.empty()) return failed;
              LineOrders orders(lines, collation, 1);
              try {
                orders.get(SortOrder::Alphabetical);
                return std::string("the order was worked out under the limit");
              } catch (const std::bad_alloc&) {
              }
              const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
              if (::setrlimit(RLIMIT_AS, &unlimited) != 0) return std::string("cannot lift the limit");
              if (orders.get(SortOrder::Alphabetical) != expected) return std::string("another order");
              return orders.memoryUsed() >= expected.size() * sizeof(std::uint32_t) ? std::string()
                                                                                    : std::string("not counted");
            }),
            "");
}

}  // namespace
}  // namespace quorvane
