#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "quorvane/collation.h"
#include "quorvane/search_criteria.h"
#include "quorvane/sort_lines.h"
#include "quorvane/spell_lines.h"

namespace quorvane {

// Both orders of a file's lines as line numbers, worked out on worker threads from the moment
// the lines are loaded: alphabetical first, since the window starts in it, then points order.
// Lines that compare equal keep their file order, so that every order is reproducible. The
// lines and the collation must stay as they are until the orders are destroyed.
class LineOrders {
 public:
  // Throws nothing: where the work cannot be handed to a thread for want of memory, each order is
  // worked out when it is first asked for.
  LineOrders(const SpellLines& lines, const Collation& collation, unsigned threads) noexcept;
  // Abandons what is not worked out yet, at whatever stage, and waits for the workers to stop.
  ~LineOrders();
  LineOrders(const LineOrders&) = delete;
  LineOrders& operator=(const LineOrders&) = delete;

  // The line numbers in `order`, waiting until they are worked out; rethrows what stopped the work.
  // Where the work ran out of memory or could not start, the order is worked out again here, on
  // the calling thread, each time until that succeeds. For one thread at a time, as is memoryUsed.
  const std::vector<std::uint32_t>& get(SortOrder order);
  // What get returns, shared: kept for as long as the pointer is, even past these orders. Null
  // where get worked the order out again, which only these orders hold.
  std::shared_ptr<const std::vector<std::uint32_t>> share(SortOrder order);
  // Whether get would not wait for the workers.
  bool isReady(SortOrder order) const;
  // Stops the work on what is not worked out yet, from any thread, for orders about to be let go:
  // get is not to be asked for an order that was not ready before.
  void abandon() { abandoned_ = true; }
  // Bytes held by the orders worked out so far.
  std::size_t memoryUsed() const;

  // While a pause is held the workers stop at their next look at whether their work was abandoned,
  // within a millisecond, and go on once every pause is let go, so that a search has the cores to
  // itself; get lifts the pause while it waits for an order.
  class Pause {
   public:
    explicit Pause(LineOrders& orders);
    ~Pause();
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;

   private:
    LineOrders& orders_;
  };

 private:
  void workOut();
  // get, once the workers are let go on.
  const std::vector<std::uint32_t>& getUnpaused(SortOrder order);
  // Waits while a pause is held and get does not wait for an order.
  void waitWhilePaused();

  const SpellLines& lines_;
  const Collation& collation_;
  const unsigned threads_;
  std::atomic<bool> abandoned_{false};
  // The pauses held, and kWaitedFor while get waits for an order.
  static constexpr std::uint32_t kWaitedFor = 0x80000000;
  std::atomic<std::uint32_t> pauses_{0};
  const Abandonment isAbandoned_;
  bool working_ = false;  // whether the orders are being worked out for orders_
  std::optional<std::promise<std::vector<std::uint32_t>>> promised_[2];
  std::shared_future<std::vector<std::uint32_t>> orders_[2];
  // By get, where the work ran out of memory or could not start.
  std::optional<std::vector<std::uint32_t>> workedOutAgain_[2];
  std::thread worker_;
};

}  // namespace quorvane
