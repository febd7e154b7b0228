#pragma once

#include <QtGlobal>
#include <algorithm>

namespace quorvane::ui {

// Of `runs`, runs of items one after another, the parts that lie in [first, first + count) of the
// items they make up, in order: calls `take(run, from, taken)` for each run that holds some of
// them, `taken` items from its item `from`. `sizeOf(run)` is how many items a run holds.
template <class Runs, class SizeOf, class Take>
void forEachPartIn(const Runs& runs, qsizetype first, qsizetype count, SizeOf sizeOf, Take take) {
  for (const auto& run : runs) {
    if (count <= 0) return;
    const qsizetype size = sizeOf(run);
    if (first >= size) {
      first -= size;
      continue;
    }
    const qsizetype taken = std::min(size - first, count);
    take(run, first, taken);
    count -= taken;
    first = 0;
  }
}

}  // namespace quorvane::ui
