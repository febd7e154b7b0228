#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "quorvane/collation.h"
#include "quorvane/search_criteria.h"
#include "quorvane/spell_lines.h"

namespace quorvane {

class WorkerPool;

// Thrown by sortLines when its work is abandoned.
struct OrderAbandoned {};

// The stages of working out an order: keying the lines, splitting them into stretches by their
// first bytes, sorting the stretches.
enum class SortStage { Keying, Splitting, Sorting };

// Whether the work on an order is abandoned, asked with the stage the asking worker is in. Called
// from every worker at once.
using Abandonment = std::function<bool(SortStage)>;

// One order of the lines as line numbers, keyed and sorted on `threads` threads, the calling one
// among them. Every worker asks `abandoned` every few thousand lines it keys or steps of sorting
// it takes, so that abandoned work stops within milliseconds at any stage, and throws
// OrderAbandoned once it says so. Lines that compare equal keep their file order. In points order
// the lines are keyed in `pointsParts` parts, one after another, each the lines of a run of points
// values, about as many lines in each as their values allow, so that their keyed places, 16 bytes
// a line, take a part's room rather than every line's; by default in four parts where there are
// more than 2^21 lines, else at once.
std::vector<std::uint32_t> sortLines(const SpellLines& lines, SortOrder order, const Collation& collation,
                                     std::size_t threads, const Abandonment& abandoned);
std::vector<std::uint32_t> sortLines(const SpellLines& lines, SortOrder order, const Collation& collation,
                                     std::size_t threads, const Abandonment& abandoned, std::size_t pointsParts);

// The lines `some`, ascending, in `order`: by the same keys, in the same order as among all lines.
// Keyed and sorted on the threads of `workers`.
std::vector<std::uint32_t> sortSomeLines(const SpellLines& lines, std::span<const std::uint32_t> some, SortOrder order,
                                         const Collation& collation, WorkerPool& workers);

// The first and the last of some lines in an order, as they come in the whole list of those lines
// in that order.
struct EndsOfOrder {
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> last;
};

// The first and the last lines, in `order`, of the lines flagged in `flags`, a bit a line in file
// order: at least `atLeast` of each, and more where lines begin alike, none of them both. Each line
// is keyed only as far as the sort keys it at first, and only the lines of the two ends are
// sorted, on the threads of `workers`. Nothing where the flagged lines are too few to have two
// such ends, or where so many lines begin alike that the ends would take many more lines than
// asked for.
std::optional<EndsOfOrder> sortEndsOfFlagged(const SpellLines& lines, std::span<const std::uint64_t> flags,
                                             SortOrder order, const Collation& collation, WorkerPool& workers,
                                             std::size_t atLeast);

}  // namespace quorvane
