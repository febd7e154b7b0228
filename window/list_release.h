#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace quorvane {

class Search;

// Lets go of the lists the window no longer shows on threads of their own, so that freeing a
// large list does not hold up the window. A list still held elsewhere is freed by the last to let
// go of it.
class ListRelease {
 public:
  ListRelease() = default;
  // Waits until the lists being let go are.
  ~ListRelease() = default;
  ListRelease(const ListRelease&) = delete;
  ListRelease& operator=(const ListRelease&) = delete;

  void release(std::shared_ptr<const Search> search);

 private:
  struct Releasing {
    std::shared_ptr<std::atomic<bool>> done;
    std::jthread thread;
  };

  std::vector<Releasing> releasing_;
};

}  // namespace quorvane
