#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace quorvane {

class Search;

// Lets go of the lists the window no longer shows on a thread of its own, started when the first
// is let go of, so that freeing a large list does not hold up the window. A list still held
// elsewhere is freed by the last to let go of it.
class ListRelease {
 public:
  ListRelease() = default;
  // Waits until the lists being let go are.
  ~ListRelease();
  ListRelease(const ListRelease&) = delete;
  ListRelease& operator=(const ListRelease&) = delete;

  void release(std::shared_ptr<const Search> search);

 private:
  void letGo();

  std::mutex mutex_;
  std::condition_variable waiting_;
  std::deque<std::shared_ptr<const Search>> lists_;
  bool stopping_ = false;
  std::jthread thread_;
};

}  // namespace quorvane
