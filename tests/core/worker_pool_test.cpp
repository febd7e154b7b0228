#include "quorvane/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace quorvane {
namespace {

// Runs `count` pieces and says how often each ran.
std::vector<int> timesEachPieceRan(WorkerPool& pool, std::size_t count) {
  std::vector<std::atomic<int>> ran(count);
  pool.run(count, [&](std::size_t piece) { ++ran[piece]; });
  return {ran.begin(), ran.end()};
}

TEST(WorkerPool, RunsEveryPieceOnceRunAfterRun) {
  for (const std::size_t threads : {1u, 4u}) {
    WorkerPool pool(threads, "test");
    EXPECT_EQ(pool.threads(), threads);
    for (const std::size_t count : {0u, 1u, 3u, 4u, 50u}) {
      EXPECT_EQ(timesEachPieceRan(pool, count), std::vector<int>(count, 1)) << threads << " threads, " << count;
    }
  }
}

TEST(WorkerPool, RethrowsWhatAPieceThrewOnceAllHaveEnded) {
  WorkerPool pool(4, "test");
  std::atomic<int> ended = 0;
  EXPECT_THROW(pool.run(8,
                        [&](std::size_t piece) {
                          ++ended;
                          if (piece == 5) throw std::runtime_error("piece 5");
                        }),
               std::runtime_error);
  EXPECT_EQ(ended, 8);
  EXPECT_EQ(timesEachPieceRan(pool, 8), std::vector<int>(8, 1));
}

}  // namespace
}  // namespace quorvane
