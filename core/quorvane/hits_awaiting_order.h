#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "quorvane/search_criteria.h"

namespace quorvane {

// The hits of a search listed while their order is still being worked out: how many there are,
// the first and the last of them in that order, and their flags, a bit a line in file order, from
// which all of them are listed once the order is ready.
struct HitsAwaitingOrder {
  SortOrder order = SortOrder::Alphabetical;
  std::size_t count = 0;
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> last;
  std::shared_ptr<const std::vector<std::uint64_t>> flags;
  // The writing of the search's flags they were found in (FlaggedLines::stamp).
  std::uint64_t stamp = 0;

  // The line listed at `index`, below the count, where it is among the first or the last.
  std::optional<std::uint32_t> lineAt(std::size_t index) const {
    if (index < first.size()) return first[index];
    if (index >= count - last.size()) return last[index - (count - last.size())];
    return std::nullopt;
  }
};

}  // namespace quorvane
