#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <span>
#include <vector>

#include "quorvane/flagged_lines.h"
#include "quorvane/hit_lines.h"
#include "quorvane/sort_lines.h"

namespace quorvane {

// The last few searches' flags and hits, within a bound of memory, so that a search made again,
// such as the one a Backspace takes the name filter back to, is what it was without a line tested.
class RememberedSearches {
 public:
  struct Remembered {
    FlaggedFor flaggedFor;
    std::vector<std::uint64_t> flags;  // as FlaggedLines holds them
    HitLines hits;                     // none where only the ends of their list are known yet
    // The first and the last hits in hits.order, where their order was still being worked out.
    std::optional<EndsOfOrder> endsAwaitingOrder;
  };

  // At most `bytesAtMost` bytes of flags and of hits that are no order's own.
  explicit RememberedSearches(std::size_t bytesAtMost = 0) : bytesAtMost_(bytesAtMost) {}

  // Remembers the flags of a search for `flaggedFor` and the hits listed from them, in place of
  // what was remembered for the same search, and forgets the searches used least lately that no
  // longer fit; a search too large to fit on its own is not remembered. Where memory runs out,
  // remembers nothing more.
  void remember(const FlaggedFor& flaggedFor, std::span<const std::uint64_t> flags, const HitLines& hits);
  // The same for a search whose hits await their order in `order`, of which only the ends are known.
  void rememberAwaiting(const FlaggedFor& flaggedFor, std::span<const std::uint64_t> flags, SortOrder order,
                        const EndsOfOrder& ends);
  // The search remembered for `flaggedFor`, now the one used last; null where none is.
  const Remembered* find(const FlaggedFor& flaggedFor);
  void forgetAll() { remembered_.clear(); }

  std::size_t bytesHeld() const;

 private:
  static std::size_t bytesOf(const Remembered& remembered);
  void remember(Remembered&& remembered);

  std::size_t bytesAtMost_;
  std::list<Remembered> remembered_;  // the one used last first
};

}  // namespace quorvane
