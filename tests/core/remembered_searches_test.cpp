/*
 * Checks a store of past searches bounded in bytes: what a lookup must match, which search gives
 * way when room runs out, and what counts towards the bound. Each test builds a key with `filter`,
 * stores it with the shared `kFlags` and made-up `hits`, then looks keys up again. The byte sums
 * in the tests rest on the sizes of those two.
 */
#include "quorvane/remembered_searches.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace quorvane {
namespace {

// The lower bound is fixed at 0, and the key takes no sort order, which travels with the hits
// instead.
FlaggedFor filter(std::string name, std::int32_t highest = 250, WantedCategories wanted = {}) {
  return {std::move(name), 0, highest, std::move(wanted)};
}

// `count` hits of their own: 4 bytes each.
HitLines hits(std::size_t count, SortOrder order = SortOrder::Alphabetical) {
  HitLines listed{LineNumbers::uninitialised(count), order};
  // Filling with 0, 1, 2 and so on makes two calls with the same count compare equal.
  std::iota(listed.lines.writable(), listed.lines.writable() + count, 0u);
  return listed;
}

const std::vector<std::uint64_t> kFlags = {0b1011, 0};  // 16 bytes

TEST(RememberedSearches, FindsASearchOnlyForAllItWasFlaggedFor) {
  RememberedSearches remembered(1 << 20);
  remembered.remember(filter("fir"), kFlags, hits(3));
  const RememberedSearches::Remembered* found = remembered.find(filter("fir"));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->flags, kFlags);
  EXPECT_EQ(found->hits.lines, hits(3).lines);
  // Each key differs from the stored one in a single part: a shorter name, a longer one, the upper
  // bound, or the categories.
  for (const FlaggedFor& other : {filter("fi"), filter("fire"), filter("fir", 249), filter("fir", 250, {"ne"})})
    EXPECT_EQ(remembered.find(other), nullptr) << other.nameFilter;
}

// Each search takes 16 bytes of flags and 40 of hits: two fit in 120 bytes, not three.
TEST(RememberedSearches, ForgetsTheSearchesUsedLeastLatelyBeyondItsBound) {
  RememberedSearches remembered(120);
  remembered.remember(filter("a"), kFlags, hits(10));
  remembered.remember(filter("b"), kFlags, hits(10));
  // This lookup counts as a use, so "b" rather than the older "a" makes way for "c".
  ASSERT_NE(remembered.find(filter("a")), nullptr);
  remembered.remember(filter("c"), kFlags, hits(10));
  EXPECT_NE(remembered.find(filter("a")), nullptr);
  EXPECT_EQ(remembered.find(filter("b")), nullptr);
  EXPECT_NE(remembered.find(filter("c")), nullptr);
  EXPECT_EQ(remembered.bytesHeld(), 112u);
  // Remembered again, a search takes the place it had.
  remembered.remember(filter("c"), kFlags, hits(2, SortOrder::Points));
  EXPECT_EQ(remembered.find(filter("c"))->hits.order, SortOrder::Points);
  // 56 bytes for "a" and 16 + 2 * 4 = 24 for the new "c"; its former 56 are no longer counted.
  EXPECT_EQ(remembered.bytesHeld(), 80u);
}

TEST(RememberedSearches, ASearchLargerThanTheBoundIsNotRememberedAndForgetsNothing) {
  RememberedSearches remembered(120);
  remembered.remember(filter("a"), kFlags, hits(10));
  // 16 + 100 * 4 = 416 bytes could not fit even with "a" dropped.
  remembered.remember(filter("b"), kFlags, hits(100));
  EXPECT_EQ(remembered.find(filter("b")), nullptr);
  EXPECT_NE(remembered.find(filter("a")), nullptr);
}

// Hits that share an order cost nothing but their flags.
TEST(RememberedSearches, HitsSharingAnOrderCountNothing) {
  // Room for the flags exactly: counting the 1000 shared line numbers would add 4000 bytes.
  RememberedSearches remembered(16);
  const auto order = std::make_shared<const std::vector<std::uint32_t>>(1000, 0u);
  remembered.remember(filter(""), kFlags, {LineNumbers::sharing(order), SortOrder::Alphabetical});
  EXPECT_NE(remembered.find(filter("")), nullptr);
}

}  // namespace
}  // namespace quorvane
