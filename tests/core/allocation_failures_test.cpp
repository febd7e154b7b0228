// Every allocation the program makes goes through the operator new of this test program, which
// can be told to fail one of them: the next search after a failed one works as if none had failed.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "quorvane/search.h"
#include "quorvane/worker_pool.h"

namespace {

// How many allocations, on any thread, are still to succeed before one fails; below zero, none fails.
std::atomic<long> allocationsBeforeFailure{-1};

}  // namespace

void* operator new(std::size_t size) {
  if (allocationsBeforeFailure.load(std::memory_order_relaxed) >= 0 &&
      allocationsBeforeFailure.fetch_sub(1, std::memory_order_relaxed) == 0) {
    throw std::bad_alloc();
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

// The blocks come from malloc, whatever the compiler takes them for.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
#pragma GCC diagnostic pop

namespace quorvane {
namespace {

// Fails the allocation that comes `after` allocations from now, until destroyed.
class FailingAllocation {
 public:
  explicit FailingAllocation(long after) { allocationsBeforeFailure = after; }
  ~FailingAllocation() { allocationsBeforeFailure = -1; }
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;
  // Whether the allocation to fail came.
  static bool came() { return allocationsBeforeFailure < 0; }
};

// Enough lines for the orders to be keyed in several pieces and the search to be split over
// threads, in an order of their own.
std::string manyLines() {
  std::string file;
  for (int i = 0; i < 70'000; ++i)
    file += "S" + std::to_string(i * 7919 % 70'000) + "," + std::to_string(i % 9) + ",x\n";
  return file;
}

// What searches that nothing makes fail find in the lines a search holds, by the number of lines
// and the criteria, of which only the name filter, the bounds, the typed codes and the order change.
class ExpectedHits {
 public:
  const LineNumbers& in(const Search& search, const SearchCriteria& criteria) {
    const auto [found, isNew] =
        found_.try_emplace({search.spellLines().size(), criteria.name, criteria.lowest, criteria.highest,
                            criteria.order, criteria.categoriesShown ? u"" : criteria.typedCodes});
    if (isNew) {
      std::string file;
      for (std::size_t i = 0; i < search.spellLines().size(); ++i) file.append(search.spellLines().line(i)) += '\n';
      Search fresh(Collation(""), 1);
      fresh.loadBytes(file);
      found->second = fresh.RunSearch(criteria).lines;
    }
    return found->second;
  }

 private:
  std::map<std::tuple<std::size_t, std::u16string, std::int32_t, std::int32_t, SortOrder, std::u16string>, LineNumbers>
      found_;
};

// Each allocation of a load and of a search in each order fails in turn: what failed throws
// bad_alloc, and the searches made after it find what they would have found had nothing failed.
TEST(AllocationFailures, TheSearchAfterOneThatRanOutOfMemoryWorks) {
  const std::string file = manyLines();
  SearchCriteria alphabetical;
  alphabetical.name = std::u16string(u"1");
  SearchCriteria points = alphabetical;
  points.order = SortOrder::Points;
  ExpectedHits expected;
  long failed = 0;
  for (long after = 0;; ++after) {
    Search search(Collation(""), 4);
    search.loadBytes("b,1,x\na,2,x");
    search.RunSearch(points);
    bool came = false;
    {
      const FailingAllocation failing(after);
      try {
        search.loadBytes(file);
        search.RunSearch(alphabetical);
        search.RunSearch(points);
      } catch (const std::bad_alloc&) {
        ++failed;
      }
      came = FailingAllocation::came();
    }
    const std::string what = "allocation " + std::to_string(after);
    ASSERT_EQ(search.RunSearch(alphabetical).lines, expected.in(search, alphabetical)) << what;
    ASSERT_EQ(search.RunSearch(points).lines, expected.in(search, points)) << what;
    if (!came) break;
  }
  EXPECT_GT(failed, 0);
}

// Each allocation of a search fails in turn, between two searches of a list split into many
// pieces over threads: what the search that failed left behind is not taken for what it was to
// find, and every search after it, typing on, erasing and starting afresh, finds what it would
// have found had nothing failed.
TEST(AllocationFailures, ASearchThatRanOutOfMemoryLeavesNothingTheNextOneTakesForItsOwn) {
  std::string file;
  for (int i = 0; i < 3000; ++i) file += "S" + std::to_string(i * 7919 % 3000) + "," + std::to_string(i % 9) + ",x\n";
  const auto named = [](const char16_t* name, std::int32_t highest, SortOrder order) {
    SearchCriteria criteria;
    criteria.name = name;
    criteria.highest = highest;
    criteria.order = order;
    return criteria;
  };
  // With codes typed into the category edit, as with the category group hidden.
  const auto typed = [](SearchCriteria criteria, const char16_t* codes) {
    criteria.categoriesShown = false;
    criteria.typedCodes = codes;
    return criteria;
  };
  struct Case {
    SearchCriteria before, failing;
  };
  const Case cases[] = {
      {named(u"12", 250, SortOrder::Alphabetical), named(u"1", 250, SortOrder::Alphabetical)},
      {named(u"1", 250, SortOrder::Alphabetical), named(u"12", 250, SortOrder::Alphabetical)},
      {named(u"12", 250, SortOrder::Alphabetical), named(u"s12", 250, SortOrder::Points)},
      {named(u"12", 250, SortOrder::Alphabetical), named(u"", 250, SortOrder::Alphabetical)},
      {named(u"", 250, SortOrder::Alphabetical), named(u"12", 5, SortOrder::Points)},
      {named(u"12", 250, SortOrder::Alphabetical), typed(named(u"1", 250, SortOrder::Alphabetical), u"x  Y z")},
  };
  ExpectedHits expected;
  for (const Case& c : cases) {
    std::vector<SearchCriteria> after = {c.before, c.failing, c.before};
    after.push_back(after.back());
    after.back().name += u'3';
    for (long allocation = 0;; ++allocation) {
      Search search(Collation(""), 4, 64);
      search.loadBytes(file);
      search.order(SortOrder::Alphabetical);
      search.order(SortOrder::Points);
      search.RunSearch(c.before);
      bool came = false;
      {
        const FailingAllocation failing(allocation);
        try {
          search.RunSearch(c.failing);
        } catch (const std::bad_alloc&) {
        }
        came = FailingAllocation::came();
      }
      for (std::size_t k = 0; k < after.size(); ++k) {
        ASSERT_EQ(search.RunSearch(after[k]).lines, expected.in(search, after[k]))
            << "allocation " << allocation << " of the search for \""
            << std::string(c.failing.name.begin(), c.failing.name.end()) << "\", then search " << k;
      }
      if (!came) break;
    }
  }
}

// Each allocation of a run of the worker pool fails in turn: the run throws bad_alloc or does
// every piece once, and the next run does every piece once.
TEST(AllocationFailures, AWorkerPoolRunsOnAfterARunThatRanOutOfMemory) {
  WorkerPool pool(4, "test");
  for (long after = 0;; ++after) {
    std::vector<std::atomic<int>> ran(64);
    bool came = false;
    {
      const FailingAllocation failing(after);
      try {
        pool.run(ran.size(), [&](std::size_t piece) { ++ran[piece]; });
        for (const std::atomic<int>& times : ran) ASSERT_EQ(times, 1);
      } catch (const std::bad_alloc&) {
      }
      came = FailingAllocation::came();
    }
    std::vector<std::atomic<int>> next(64);
    pool.run(next.size(), [&](std::size_t piece) { ++next[piece]; });
    for (const std::atomic<int>& times : next) ASSERT_EQ(times, 1) << "allocation " << after;
    if (!came) break;
  }
}

}  // namespace
}  // namespace quorvane
