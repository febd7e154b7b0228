#include "window/thread_room.h"

#include <pthread.h>

#include <QThreadPool>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "quorvane/worker_pool.h"

namespace quorvane {
namespace {

// The toolkit paints large areas on the threads of its global pool, as many as it allows; besides
// them it has the window system's reader, the session bus's and the open-file dialog's, which reads
// folders.
std::size_t toolkitThreads() { return static_cast<std::size_t>(QThreadPool::globalInstance()->maxThreadCount()) + 3; }

// The threads started to count them wait here, so that they all live at once.
struct Gate {
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
};

void* waitAtGate(void* gate) {
  auto& waiting = *static_cast<Gate*>(gate);
  std::unique_lock lock(waiting.mutex);
  waiting.opened.wait(lock, [&] { return waiting.open; });
  return nullptr;
}

}  // namespace

std::size_t threadsNeeded() {
  // A search's pool and the orders' pool each work on the calling thread too; the orders' work has
  // a thread of its own.
  const std::size_t coreThreads = 2 * (std::size_t{defaultWorkerThreads()} - 1) + 1;
  return toolkitThreads() + coreThreads;
}

std::size_t threadsThatCanStart(std::size_t wanted) {
  Gate gate;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return 0;
  // Small stacks, so that an address-space limit does not count here.
  pthread_attr_setstacksize(&attributes, std::size_t{64} << 10);
  std::vector<pthread_t> started;
  started.reserve(wanted);
  for (pthread_t thread{}; started.size() < wanted && pthread_create(&thread, &attributes, waitAtGate, &gate) == 0;) {
    started.push_back(thread);
  }
  pthread_attr_destroy(&attributes);
  {
    const std::lock_guard lock(gate.mutex);
    gate.open = true;
  }
  gate.opened.notify_all();
  for (const pthread_t thread : started) pthread_join(thread, nullptr);
  return started.size();
}

std::string whyThreadsCannotStart() {
  const std::size_t needed = threadsNeeded();
  const std::size_t room = threadsThatCanStart(needed);
  if (room >= needed) return {};
  return "Quorvane cannot start: it needs " + std::to_string(needed) + " threads besides its first, and the limit on " +
         "the user's processes (ulimit -u) leaves room for " + std::to_string(room) + ".";
}

}  // namespace quorvane
