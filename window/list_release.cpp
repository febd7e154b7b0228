#include "window/list_release.h"

#include <system_error>
#include <utility>

#include "quorvane/search.h"
#include "quorvane/worker_pool.h"

namespace quorvane {

ListRelease::~ListRelease() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  waiting_.notify_one();
}

void ListRelease::release(std::shared_ptr<const Search> search) {
  // A list of no lines takes no time to free.
  if (!search || search->spellLines().empty()) return;
  if (!thread_.joinable()) {
    try {
      thread_ = std::jthread([this] { letGo(); });
      nameThread(thread_.native_handle(), "release");
    } catch (const std::system_error&) {
      // Without a thread to spare it is let go here.
      return;
    }
  }
  {
    const std::lock_guard lock(mutex_);
    lists_.push_back(std::move(search));
  }
  waiting_.notify_one();
}

void ListRelease::letGo() {
  std::unique_lock lock(mutex_);
  for (;;) {
    waiting_.wait(lock, [this] { return stopping_ || !lists_.empty(); });
    if (lists_.empty()) return;
    std::shared_ptr<const Search> search = std::move(lists_.front());
    lists_.pop_front();
    lock.unlock();
    search.reset();
    lock.lock();
  }
}

}  // namespace quorvane
