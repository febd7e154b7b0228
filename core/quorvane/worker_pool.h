#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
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

// Moves the calling thread off `core` where its CPU mask lets it run on another, and gives it back
// the mask it had: the thread goes on where the scheduler moved it. A mask another program sets
// for the thread in the moment between is lost. Where the mask cannot be read (a machine of more
// processors than a cpu_set_t holds), the thread stays.
void moveOffCore(int core);

// Threads that wait for work, so that work split over them, such as a search, need not start
// threads of its own each time. The calling thread takes part, and a piece no waiting thread has
// taken up is done by it: where no thread could be started, the pool still does all the work.
// Pieces are taken without a lock, one at a time, by whichever thread comes first, so that on a
// busy machine a thread that has not begun yet holds nothing up: a run waits only for the pieces
// begun. A thread done with a run looks out for the next one for a moment before it sleeps, so
// that the runs of one search, one after another, wake it only once. The threads run in short turns
// (askForShortTimeSlices), so that on a busy machine they begin as soon as they are woken. A thread
// done with a run on the core of the thread that started it moves off that core: the scheduler
// wakes a thread where it last ran, and one woken there takes the core from the thread that woke
// it, which on a busy machine then waits out the turns of every other thread there.
// A pool is not to be used across a fork: its threads do not follow.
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
  // thread does piece 0 itself, so that work that only it may tell of is always among its own; a
  // single piece it does alone, waking no thread.
  void run(std::size_t count, const std::function<void(std::size_t)>& work);

 private:
  void serve();
  // Waits for a run after `served` or for the pool to stop, and says which.
  std::uint32_t nextRun(std::uint32_t served);
  // Takes the pieces of run `run` one at a time until none is left.
  void takePieces(std::uint32_t run);
  // Does one piece of the current run, keeping the exception it ends with, and counts it done.
  void doPiece(std::size_t piece);

  // The current run and its next piece to take, `run << 32 | piece`; the piece is kClosed while a
  // run is being set up, so that no thread takes a piece of it before its work is there.
  std::atomic<std::uint64_t> claim_{0};
  std::atomic<std::size_t> pieceCount_{0};
  std::atomic<std::size_t> piecesDone_{0};
  // Counts the runs started; the threads wait on it between runs.
  std::atomic<std::uint32_t> runs_{0};
  std::atomic<std::size_t> sleeping_{0};
  // The core the thread that started the latest run was on when it started it; -1 where unknown.
  std::atomic<int> callerCore_{-1};
  std::atomic<bool> stopping_{false};
  const std::function<void(std::size_t)>* work_ = nullptr;
  std::vector<std::exception_ptr> failures_;
  std::vector<std::jthread> workers_;
};

}  // namespace quorvane
