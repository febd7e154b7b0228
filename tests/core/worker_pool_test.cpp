#include "quorvane/worker_pool.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "quorvane/time_slice.h"

namespace quorvane {
namespace {

// The cores a CPU mask holds.
std::vector<int> coresIn(const cpu_set_t& mask) {
  std::vector<int> cores;
  for (int core = 0; core < CPU_SETSIZE; ++core)
    if (CPU_ISSET(core, &mask)) cores.push_back(core);
  return cores;
}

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

// Runs follow one another at once, as the steps of a search do, while threads done with one still
// look out for the next or have not woken for it yet: each piece runs once, in its own run.
TEST(WorkerPool, RunsRightAfterOneAnotherDoEachPieceOnce) {
  WorkerPool pool(4, "test");
  std::vector<std::atomic<int>> ran(17);
  for (int run = 0; run < 3000; ++run) {
    const std::size_t count = static_cast<std::size_t>(run) % ran.size();
    for (std::atomic<int>& times : ran) times = 0;
    pool.run(count, [&](std::size_t piece) { ++ran[piece]; });
    for (std::size_t piece = 0; piece < ran.size(); ++piece)
      ASSERT_EQ(ran[piece], piece < count ? 1 : 0) << "run " << run << ", piece " << piece;
  }
}

// The calling thread does piece 0, and a run of one piece wholly.
TEST(WorkerPool, TheCallingThreadDoesPieceZeroAndALonePiece) {
  WorkerPool pool(4, "test");
  for (const std::size_t count : {1u, 2u, 9u}) {
    std::thread::id ranOn;
    pool.run(count, [&](std::size_t piece) {
      if (piece == 0) ranOn = std::this_thread::get_id();
    });
    EXPECT_EQ(ranOn, std::this_thread::get_id()) << count << " pieces";
  }
}

// The mask is the calling thread's, which the threads it starts inherit: narrowed for the test's
// thread alone, and put back after.
TEST(WorkerPool, CountsTheCoresOfTheCpuMask) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  EXPECT_EQ(defaultWorkerThreads(), static_cast<unsigned>(CPU_COUNT(&allowed)));
  const std::vector<int> cores = coresIn(allowed);
  for (const std::size_t kept : {std::size_t{1}, std::min<std::size_t>(2, cores.size())}) {
    cpu_set_t narrowed;
    CPU_ZERO(&narrowed);
    for (std::size_t i = 0; i < kept; ++i) CPU_SET(cores[cores.size() - 1 - i], &narrowed);
    ASSERT_EQ(sched_setaffinity(0, sizeof narrowed, &narrowed), 0);
    EXPECT_EQ(defaultWorkerThreads(), kept);
    ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
  }
}

// On a thread of its own, narrowed to one core and then to two: moved off the core it is on, it runs
// on the other where it may, with its mask as it was. The scheduler may move a thread back at any
// moment, so a move is looked for in a few tries.
TEST(WorkerPool, AThreadMovedOffItsCoreRunsOnAnotherWithItsMaskKept) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  const std::vector<int> cores = coresIn(allowed);
  if (cores.size() < 2) GTEST_SKIP() << "the process may run on one core only";
  std::jthread([&] {
    for (const std::size_t kept : {1u, 2u}) {
      cpu_set_t narrowed;
      CPU_ZERO(&narrowed);
      for (std::size_t i = 0; i < kept; ++i) CPU_SET(cores[i], &narrowed);
      ASSERT_EQ(sched_setaffinity(0, sizeof narrowed, &narrowed), 0);
      bool moved = false;
      for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
        const int core = sched_getcpu();
        moveOffCore(core);
        moved = sched_getcpu() != core;
        cpu_set_t after;
        ASSERT_EQ(sched_getaffinity(0, sizeof after, &after), 0);
        EXPECT_TRUE(CPU_EQUAL(&after, &narrowed)) << kept << " cores";
      }
      EXPECT_EQ(moved, kept > 1) << kept << " cores";
    }
  }).join();
}

// On a thread of its own, so that the test's thread keeps its turn.
TEST(WorkerPool, ItsThreadsAndAThreadThatAsksRunInShortTurns) {
  std::optional<std::chrono::nanoseconds> asked;
  std::jthread([&] {
    if (!timeSliceOfThisThread()) return;
    askForShortTimeSlices();
    asked = timeSliceOfThisThread();
  }).join();
  if (!asked) GTEST_SKIP() << "the kernel keeps no turn of a thread's own";
  EXPECT_EQ(asked, kShortTimeSlice);

  // Piece 0, the calling thread's, waits until a worker has taken piece 1.
  WorkerPool pool(2, "test");
  std::atomic<bool> taken = false;
  std::optional<std::chrono::nanoseconds> workerTurn;
  pool.run(2, [&](std::size_t piece) {
    if (piece == 1) {
      workerTurn = timeSliceOfThisThread();
      taken = true;
      taken.notify_one();
    } else {
      taken.wait(false);
    }
  });
  EXPECT_EQ(workerTurn, kShortTimeSlice);
}

}  // namespace
}  // namespace quorvane
