#pragma once

#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace quorvane {

// Calls `work(i)` for each i below `count`, each on a thread of its own (the last on the calling
// thread), and rethrows the first exception any of them ended with once all have ended. Work for
// which no thread can be started is done on the calling thread.
template <typename Work>
void inParallel(std::size_t count, Work work) {
  std::vector<std::exception_ptr> failures(count);
  auto run = [&](std::size_t i) {
    try {
      work(i);
    } catch (...) {
      failures[i] = std::current_exception();
    }
  };
  if (count == 0) return;
  {
    std::vector<std::jthread> workers;
    workers.reserve(count - 1);
    for (std::size_t i = 0; i + 1 < count; ++i) {
      try {
        workers.emplace_back(run, i);
      } catch (const std::system_error&) {
        run(i);
      }
    }
    run(count - 1);
  }
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace quorvane
