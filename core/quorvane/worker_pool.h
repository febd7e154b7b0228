#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvane {

// The threads work on the loaded lines is split over: one for each core the process may run on (its
// CPU mask), at least one.
unsigned defaultWorkerThreads();

// Names a thread as the system's tools (top, a debugger, /proc) show it: at most 15 bytes of
// `name` are kept. Named by the thread that started it, as soon as it has, a thread carries its
// name for all but the first moment of its life, however short.
void nameThread(std::thread::native_handle_type thread, const char* name);

// Threads that wait for work, so that work split over them, such as a search, need not start
// threads of its own each time. The calling thread takes part, and a piece no waiting thread has
// taken up is done by it: where no thread could be started, the pool still does all the work.
// A pool is not to be used across a fork: its threads, and its lock's state, do not follow.
class WorkerPool {
 public:
  // `threads` counts the calling thread; the others carry `name`, which says what they work on.
  WorkerPool(std::size_t threads, const char* name);
  // Waits for the threads to end.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // How many pieces of work can run at once.
  std::size_t threads() const { return workers_.size() + 1; }

  // Calls `work(i)` for each i below `count`, spread over the threads, and returns when all have
  // ended; then rethrows the first exception any of them ended with. One run at a time. The calling
  // thread does piece 0 itself, so that work that only it may tell of is always among its own.
  void run(std::size_t count, const std::function<void(std::size_t)>& work);

 private:
  void serve();
  // Takes the pieces of the current run one at a time until none is left.
  void takePieces();
  // Does one piece of the current run, keeping the exception it ends with.
  void doPiece(std::size_t piece);

  std::mutex mutex_;
  std::condition_variable workWaiting_;
  std::condition_variable workerDone_;
  std::uint64_t run_ = 0;  // counts the runs started
  bool taking_ = false;    // while the current run has pieces to take
  bool stopping_ = false;
  std::size_t busyWorkers_ = 0;  // workers taking pieces of the current run
  std::size_t nextPiece_ = 0;
  std::size_t pieceCount_ = 0;
  const std::function<void(std::size_t)>* work_ = nullptr;
  std::vector<std::exception_ptr> failures_;
  std::vector<std::jthread> workers_;
};

}  // namespace quorvane
