#include "quorvane/worker_pool.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <new>
#include <string>
#include <system_error>

#include "quorvane/memory_room.h"
#include "quorvane/time_slice.h"

namespace quorvane {

// The processors the process may run on (its CPU mask, as taskset and a container's cpuset set it), in a
// set large enough for every processor the machine has.
unsigned defaultWorkerThreads() {
  for (std::size_t processors = std::max(1024u, std::thread::hardware_concurrency());; processors *= 2) {
    cpu_set_t* const allowed = CPU_ALLOC(processors);
    if (allowed == nullptr) break;
    const std::size_t setBytes = CPU_ALLOC_SIZE(processors);
    const bool read = sched_getaffinity(0, setBytes, allowed) == 0;
    const int count = read ? CPU_COUNT_S(setBytes, allowed) : 0;
    CPU_FREE(allowed);
    if (read) return static_cast<unsigned>(std::max(1, count));
    if (errno != EINVAL || processors >= (std::size_t{1} << 20)) break;
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

void nameThread(std::thread::native_handle_type thread, const char* name) {
  constexpr std::size_t kLongestName = 15;
  pthread_setname_np(thread, std::string(name).substr(0, kLongestName).c_str());
}

void moveOffCore(int core) {
  cpu_set_t allowed;
  if (core < 0 || core >= CPU_SETSIZE || sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  if (!CPU_ISSET(core, &allowed) || CPU_COUNT(&allowed) < 2) return;
  cpu_set_t elsewhere = allowed;
  CPU_CLR(core, &elsewhere);
  if (sched_setaffinity(0, sizeof elsewhere, &elsewhere) == 0) sched_setaffinity(0, sizeof allowed, &allowed);
}

namespace {

// The piece of a claim while its run is being set up.
constexpr std::uint64_t kClosed = 0xFFFFFFFF;
// How long a thread done with a run looks out for the next before it sleeps, and a run waits for
// the pieces begun before it sleeps: far longer than the gaps between the runs of one search, far
// shorter than anything a user would see.
constexpr auto kLookOut = std::chrono::microseconds(100);

// Tells the processor that this thread waits for another.
void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Waits until `value` is no longer `old`: a moment looking out, then asleep until notified.
template <typename Value>
Value waitWhile(std::atomic<Value>& value, Value old, std::atomic<std::size_t>* sleeping = nullptr) {
  const auto lookOutUntil = std::chrono::steady_clock::now() + kLookOut;
  for (;;) {
    for (int spin = 0; spin < 64; ++spin) {
      if (const Value now = value.load(); now != old) return now;
      spinPause();
    }
    if (std::chrono::steady_clock::now() >= lookOutUntil) break;
  }
  if (sleeping) sleeping->fetch_add(1);
  Value now;
  while ((now = value.load()) == old) value.wait(old);
  if (sleeping) sleeping->fetch_sub(1);
  return now;
}

}  // namespace

WorkerPool::WorkerPool(std::size_t threads, const char* name) {
  if (threads > 1) shareOneHeapUnderAddressSpaceLimit();
  workers_.reserve(threads - std::min<std::size_t>(threads, 1));
  // A thread that could not be started, for want of threads or of memory, leaves the pool with
  // those that were.
  for (std::size_t i = 1; i < threads; ++i) {
    try {
      nameThread(workers_.emplace_back([this] { serve(); }).native_handle(), name);
    } catch (const std::system_error&) {
      break;
    } catch (const std::bad_alloc&) {
      break;
    }
  }
}

WorkerPool::~WorkerPool() {
  stopping_ = true;
  runs_.fetch_add(1);
  runs_.notify_all();
  workers_.clear();
}

// A run is set up behind a closed claim, opened once its work is there, and the threads that sleep
// are woken only then: those that look out find it by themselves.
void WorkerPool::run(std::size_t count, const std::function<void(std::size_t)>& work) {
  if (count == 0) return;
  // Made before the work is published, since no worker may find work whose run ran out of memory.
  std::vector<std::exception_ptr> failures(count);
  if (count == 1 || workers_.empty()) {
    for (std::size_t piece = 0; piece < count; ++piece) {
      try {
        work(piece);
      } catch (...) {
        failures[piece] = std::current_exception();
      }
    }
  } else {
    const std::uint32_t run = runs_.load() + 1;
    callerCore_.store(sched_getcpu());
    claim_.store(std::uint64_t{run} << 32 | kClosed);
    failures_ = std::move(failures);
    work_ = &work;
    pieceCount_.store(count);
    piecesDone_.store(0);
    claim_.store(std::uint64_t{run} << 32 | 1);
    runs_.store(run);
    if (sleeping_.load() > 0) runs_.notify_all();
    doPiece(0);
    takePieces(run);
    // Only the pieces begun are left: each is being done by a thread that has begun it.
    for (std::size_t done = piecesDone_.load(); done != count; done = waitWhile(piecesDone_, done)) {
    }
    work_ = nullptr;
    failures = std::move(failures_);
  }
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

// A piece is taken by moving the claim on, which fails where another thread took it meanwhile or
// the run has ended and the next one begun setting up.
void WorkerPool::takePieces(std::uint32_t run) {
  std::uint64_t claim = claim_.load();
  for (;;) {
    if (claim >> 32 != run) return;
    const std::size_t piece = claim & kClosed;
    if (piece >= pieceCount_.load()) return;
    if (claim_.compare_exchange_weak(claim, claim + 1)) {
      doPiece(piece);
      claim = claim_.load();
    }
  }
}

void WorkerPool::doPiece(std::size_t piece) {
  try {
    (*work_)(piece);
  } catch (...) {
    failures_[piece] = std::current_exception();
  }
  const std::size_t count = pieceCount_.load();
  if (piecesDone_.fetch_add(1) + 1 == count) piecesDone_.notify_one();
}

void WorkerPool::serve() {
  askForShortTimeSlices();
  for (std::uint32_t served = 0;;) {
    served = waitWhile(runs_, served, &sleeping_);
    if (stopping_) return;
    takePieces(served);
    if (const int core = sched_getcpu(); core >= 0 && core == callerCore_.load()) moveOffCore(core);
  }
}

}  // namespace quorvane
