#include "window/list_release.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "quorvane/search.h"
#include "quorvane/worker_pool.h"

namespace quorvane {

void ListRelease::release(std::shared_ptr<const Search> search) {
  std::erase_if(releasing_, [](const Releasing& releasing) { return releasing.done->load(); });
  // A list of no lines takes no time to free.
  if (!search || search->spellLines().empty()) return;
  auto done = std::make_shared<std::atomic<bool>>(false);
  try {
    std::jthread& thread = releasing_
                               .emplace_back(done, std::jthread([search = std::move(search), done]() mutable {
                                               search.reset();
                                               *done = true;
                                             }))
                               .thread;
    nameThread(thread.native_handle(), "release");
  } catch (const std::system_error&) {
    // Without a thread to spare it is let go here, with the lambda that held it.
  }
}

}  // namespace quorvane
