#include "window/thread_room.h"

#include <pthread.h>
#include <sys/resource.h>

#include <QThreadPool>
#include <algorithm>
#include <cinttypes>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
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

// The threads the system runs now, all users' together, as /proc/loadavg counts them.
std::optional<std::uintmax_t> threadsOfTheSystem() {
  std::ifstream loadavg("/proc/loadavg");
  std::string oneMinute, fiveMinutes, fifteenMinutes, runningAndAll;
  if (!(loadavg >> oneMinute >> fiveMinutes >> fifteenMinutes >> runningAndAll)) return std::nullopt;
  const std::size_t slash = runningAndAll.find('/');
  if (slash == std::string::npos) return std::nullopt;
  return std::strtoumax(runningAndAll.c_str() + slash + 1, nullptr, 10);
}

// A number read from a file of the system's, "max" read as no bound.
std::optional<std::uintmax_t> numberIn(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string text;
  if (!(in >> text)) return std::nullopt;
  if (text == "max") return std::numeric_limits<std::uintmax_t>::max();
  return std::strtoumax(text.c_str(), nullptr, 10);
}

// Whether the control groups of the process's tasks (a container's, a service's) leave room for
// `wanted` more, at every level up to the root; false where that cannot be read.
bool controlGroupsLeaveRoom(std::uintmax_t wanted) {
  std::ifstream groups("/proc/self/cgroup");
  for (std::string line; std::getline(groups, line);) {
    // "ID:CONTROLLERS:PATH": the controller of tasks in a hierarchy of its own, or the unified one.
    const std::size_t first = line.find(':');
    const std::size_t second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) return false;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    std::filesystem::path base;
    if (controllers == "" && std::filesystem::exists("/sys/fs/cgroup/cgroup.controllers")) {
      base = "/sys/fs/cgroup";
    } else if (("," + controllers + ",").find(",pids,") != std::string::npos) {
      base = "/sys/fs/cgroup/pids";
    } else {
      continue;
    }
    for (std::filesystem::path group = base / std::filesystem::path(line.substr(second + 1)).relative_path();;
         group = group.parent_path()) {
      if (std::filesystem::exists(group / "pids.max")) {
        const std::optional<std::uintmax_t> most = numberIn(group / "pids.max");
        const std::optional<std::uintmax_t> now = numberIn(group / "pids.current");
        if (!most || !now || *now > *most || *most - *now < wanted) return false;
      }
      if (group == base || !group.has_relative_path()) break;
    }
  }
  return true;
}

// Whether every limit on threads leaves room for `wanted` more for certain, with none started: the
// limit on the user's processes and the system's on threads each leave room for all the system
// runs now and `wanted` more, and so does every control group the process is in.
bool roomIsCertain(std::uintmax_t wanted) {
  const std::optional<std::uintmax_t> running = threadsOfTheSystem();
  const std::optional<std::uintmax_t> systemMost = numberIn("/proc/sys/kernel/threads-max");
  rlimit userMost{};
  if (!running || !systemMost || ::getrlimit(RLIMIT_NPROC, &userMost) != 0) return false;
  const auto leavesRoom = [&](std::uintmax_t most) { return most >= *running && most - *running >= wanted; };
  return (userMost.rlim_cur == RLIM_INFINITY || leavesRoom(userMost.rlim_cur)) && leavesRoom(*systemMost) &&
         controlGroupsLeaveRoom(wanted);
}

}  // namespace

std::size_t threadsNeeded() {
  // Each pool works on the calling thread too. While a list loads, on a thread of its own beside
  // the window, the search of the list shown and that of the list being loaded each have their
  // pool, and the load one of its own; the orders of a list are worked out on a thread of their
  // own, with a pool for sorting; a list let go of is freed on a thread of its own.
  const std::size_t poolThreads = std::size_t{defaultWorkerThreads()} - 1;
  const std::size_t searches = 2 * poolThreads;
  const std::size_t load = 1 + poolThreads;
  const std::size_t orders = 1 + poolThreads;
  const std::size_t release = 1;
  return toolkitThreads() + searches + load + orders + release;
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

// Where every limit leaves room to spare, no thread is started to see.
std::string whyThreadsCannotStart() {
  const std::size_t needed = threadsNeeded();
  if (roomIsCertain(needed)) return {};
  const std::size_t room = threadsThatCanStart(needed);
  if (room >= needed) return {};
  return "Quorvane cannot start: it needs " + std::to_string(needed) + " threads besides its first, and the limit on " +
         "the user's processes (ulimit -u) leaves room for " + std::to_string(room) + ".";
}

}  // namespace quorvane
