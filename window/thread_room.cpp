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
  // Each pool works on the calling thread too. While a list loads, the search of the list shown
  // and that of the list being loaded each have their pool, and the load one of its own; the
  // orders of a list are worked out on a thread of their own, with a pool for sorting.
  const std::size_t poolThreads = std::size_t{defaultWorkerThreads()} - 1;
  const std::size_t searches = 2 * poolThreads;
  const std::size_t load = poolThreads;
  const std::size_t orders = 1 + poolThreads;
  return toolkitThreads() + searches + load + orders;
}

std::size_t threadsThatCanStart(std::size_t wanted) {
  Gate gate;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return 0;
  // Small stacks, so that an address-space limit does not count here.
  pthread_attr_setstacksize(&attributes, std::size_t{64} << 10);
  std::vector<pthread_t> started;
  started.reserve(wanted);
  // A thread starts with the name of the thread that started it: the caller takes the name of the
  // threads it starts meanwhile, so that they carry it for all their short lives.
  char callerName[16] = "";
  pthread_getname_np(pthread_self(), callerName, sizeof callerName);
  nameThread(pthread_self(), "room check");
  for (pthread_t thread{}; started.size() < wanted && pthread_create(&thread, &attributes, waitAtGate, &gate) == 0;) {
    started.push_back(thread);
  }
  nameThread(pthread_self(), callerName);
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
