#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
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

}  // namespace
}  // namespace quorvane
