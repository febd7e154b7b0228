#include "quorvane/worker_pool.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <new>
#include <string>
#include <system_error>

#include "quorvane/memory_room.h"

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
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  workWaiting_.notify_all();
}

void WorkerPool::run(std::size_t count, const std::function<void(std::size_t)>& work) {
  // Made before the work is published, since no worker may find work whose run ran out of memory.
  std::vector<std::exception_ptr> failures(count);
  {
    const std::lock_guard lock(mutex_);
    ++run_;
    taking_ = true;
    nextPiece_ = std::min<std::size_t>(count, 1);
    pieceCount_ = count;
    work_ = &work;
    failures_ = std::move(failures);
  }
  workWaiting_.notify_all();
  if (count > 0) doPiece(0);
  takePieces();

  std::unique_lock lock(mutex_);
  // A worker that wakes from now on finds nothing to take; those that took pieces finish them.
  taking_ = false;
  workerDone_.wait(lock, [this] { return busyWorkers_ == 0; });
  work_ = nullptr;
  for (const std::exception_ptr& failure : failures_) {
    if (failure) std::rethrow_exception(failure);
  }
}

void WorkerPool::takePieces() {
  std::unique_lock lock(mutex_);
  while (nextPiece_ < pieceCount_) {
    const std::size_t piece = nextPiece_++;
    lock.unlock();
    doPiece(piece);
    lock.lock();
  }
}

void WorkerPool::doPiece(std::size_t piece) {
  try {
    (*work_)(piece);
  } catch (...) {
    failures_[piece] = std::current_exception();
  }
}

void WorkerPool::serve() {
  std::uint64_t served = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      workWaiting_.wait(lock, [&] { return stopping_ || (run_ != served && taking_); });
      if (stopping_) return;
      served = run_;
      ++busyWorkers_;
    }
    takePieces();
    {
      const std::lock_guard lock(mutex_);
      --busyWorkers_;
    }
    workerDone_.notify_one();
  }
}

}  // namespace quorvane
