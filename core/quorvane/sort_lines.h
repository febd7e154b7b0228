#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
// OrderAbandoned once it says so. Lines that compare equal keep their file order.
std::vector<std::uint32_t> sortLines(const SpellLines& lines, SortOrder order, const Collation& collation,
                                     std::size_t threads, const Abandonment& abandoned);

// The lines `some`, ascending, in `order`: by the same keys, in the same order as among all lines.
// Keyed and sorted on the threads of `workers`.
std::vector<std::uint32_t> sortSomeLines(const SpellLines& lines, std::span<const std::uint32_t> some, SortOrder order,
                                         const Collation& collation, WorkerPool& workers);

}  // namespace quorvane
