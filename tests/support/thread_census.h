#pragma once

#include <sys/types.h>

#include <map>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace quorvane::test {

// The threads of a running process, counted from /proc/PID/task as often as the machine allows
// until the census stops: for each kind of thread (its name), the most that lived at once. A
// thread is counted under the name it had last, since a thread starts with its creator's name and
// may rename itself a moment later.
class ThreadCensus {
 public:
  explicit ThreadCensus(pid_t process);
  ~ThreadCensus();
  ThreadCensus(const ThreadCensus&) = delete;
  ThreadCensus& operator=(const ThreadCensus&) = delete;

  // Stops counting, once the process is done with what was to be seen.
  void stop();
  // The most threads of each name that lived at once, from the moment a thread named `from` was
  // first seen (from the start when `from` is empty); call after stop().
  std::map<std::string, std::size_t> mostAtOnce(const std::string& from = {}) const;

 private:
  void count(std::stop_token stopping);

  const pid_t process_;
  mutable std::mutex mutex_;
  // Each set of threads seen, in the order seen (one that was as the last is not kept again), and
  // the name each thread had when last seen.
  std::vector<std::vector<pid_t>> seen_;
  std::map<pid_t, std::string> names_;
  std::jthread counter_;
};

}  // namespace quorvane::test
