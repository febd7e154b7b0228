#pragma once

#include <functional>

namespace quorvane::bench {

// Has `release` run once the benchmarks have run, while the application still exists: windows
// a benchmark keeps between runs must go before it.
void releaseBeforeApplicationEnds(std::function<void()> release);

}  // namespace quorvane::bench
