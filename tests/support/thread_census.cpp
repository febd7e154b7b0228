#include "thread_census.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

namespace quorvane::test {

ThreadCensus::ThreadCensus(pid_t process)
    : process_(process), counter_([this](std::stop_token stopping) { count(std::move(stopping)); }) {}

ThreadCensus::~ThreadCensus() { stop(); }

void ThreadCensus::stop() {
  counter_.request_stop();
  if (counter_.joinable()) counter_.join();
}

void ThreadCensus::count(std::stop_token stopping) {
  // Ahead of every other thread of the machine, where that is allowed, so that on a busy machine
  // a thread that lives for a moment is still seen.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), -20);
  const std::filesystem::path tasks = std::filesystem::path("/proc") / std::to_string(process_) / "task";
  while (!stopping.stop_requested()) {
    // The threads are listed first, in one read of the folder, and named after: the names take a
    // read each, over which threads come and go.
    std::vector<pid_t> threads;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
      threads.push_back(std::stoi(task.path().filename().string()));
    }
    std::map<pid_t, std::string> named;
    for (const pid_t thread : threads) {
      std::ifstream comm(tasks / std::to_string(thread) / "comm");
      if (std::string name; std::getline(comm, name)) named[thread] = std::move(name);
    }
    {
      const std::lock_guard lock(mutex_);
      for (auto& [thread, name] : named) names_[thread] = std::move(name);
      // A thread gone before it could be named is left out.
      std::erase_if(threads, [&](pid_t thread) { return !names_.contains(thread); });
      std::sort(threads.begin(), threads.end());
      if (!threads.empty() && (seen_.empty() || seen_.back() != threads)) seen_.push_back(std::move(threads));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

std::map<std::string, std::size_t> ThreadCensus::mostAtOnce(const std::string& from) const {
  const std::lock_guard lock(mutex_);
  std::map<std::string, std::size_t> most;
  bool counting = from.empty();
  for (const std::vector<pid_t>& threads : seen_) {
    std::map<std::string, std::size_t> living;
    for (const pid_t thread : threads) ++living[names_.at(thread)];
    counting = counting || living.contains(from);
    if (!counting) continue;
    for (const auto& [name, count] : living) most[name] = std::max(most[name], count);
  }
  return most;
}

}  // namespace quorvane::test
