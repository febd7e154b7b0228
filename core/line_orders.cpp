#include "quorvane/line_orders.h"

#include <exception>
#include <memory>
#include <new>
#include <system_error>

#include "quorvane/memory_room.h"
#include "quorvane/worker_pool.h"

namespace quorvane {
namespace {

std::size_t indexOf(SortOrder order) { return order == SortOrder::Alphabetical ? 0 : 1; }

}  // namespace

LineOrders::LineOrders(const SpellLines& lines, const Collation& collation, unsigned threads) noexcept
    : lines_(lines), collation_(collation), threads_(threads), isAbandoned_([this](SortStage) {
        waitWhilePaused();
        return abandoned_.load(std::memory_order_relaxed);
      }) {
  try {
    for (std::size_t i = 0; i < 2; ++i) orders_[i] = promised_[i].emplace().get_future().share();
    if (lines_.empty()) {
      // Nothing to order, and no thread to start for it.
      for (std::optional<std::promise<std::vector<std::uint32_t>>>& promised : promised_) promised->set_value({});
      working_ = true;
      return;
    }
    shareOneHeapUnderAddressSpaceLimit();
    try {
      worker_ = std::thread([this] { workOut(); });
      nameThread(worker_.native_handle(), "orders");
    } catch (const std::system_error&) {
      // Without a thread to spare, the orders are worked out before the load ends.
      workOut();
    }
    working_ = true;
  } catch (const std::bad_alloc&) {
    // Each order is worked out when it is first asked for.
  }
}

LineOrders::~LineOrders() {
  abandoned_ = true;
  if (worker_.joinable()) worker_.join();
}

void LineOrders::workOut() {
  for (const SortOrder order : {SortOrder::Alphabetical, SortOrder::Points}) {
    std::promise<std::vector<std::uint32_t>>& promised = *promised_[indexOf(order)];
    // What sorting took is freed once an order is worked out, but the C library may keep it: after
    // the last order, it is handed back before the order is, so that whoever has the orders finds
    // the memory back too.
    const auto returnFreedMemoryAfterTheLast = [&] {
      if (order == SortOrder::Points) returnFreedMemory();
    };
    try {
      std::vector<std::uint32_t> sorted = sortLines(lines_, order, collation_, threads_, isAbandoned_);
      returnFreedMemoryAfterTheLast();
      promised.set_value(std::move(sorted));
    } catch (const OrderAbandoned&) {
      return;
    } catch (...) {
      returnFreedMemoryAfterTheLast();
      promised.set_exception(std::current_exception());
    }
  }
}

LineOrders::Pause::Pause(LineOrders& orders) : orders_(orders) { orders_.pauses_.fetch_add(1); }

LineOrders::Pause::~Pause() {
  if ((orders_.pauses_.fetch_sub(1) & ~kWaitedFor) == 1) orders_.pauses_.notify_all();
}

void LineOrders::waitWhilePaused() {
  for (std::uint32_t now = pauses_.load(); (now & ~kWaitedFor) != 0 && (now & kWaitedFor) == 0; now = pauses_.load()) {
    pauses_.wait(now);
  }
}

// The workers are let go on while it waits, and an order worked out again here is not paused.
const std::vector<std::uint32_t>& LineOrders::get(SortOrder order) {
  const std::size_t i = indexOf(order);
  if (workedOutAgain_[i]) return *workedOutAgain_[i];
  pauses_.fetch_or(kWaitedFor);
  pauses_.notify_all();
  struct PauseAgain {
    std::atomic<std::uint32_t>& pauses;
    ~PauseAgain() { pauses.fetch_and(~kWaitedFor); }
  } pauseAgain{pauses_};
  return getUnpaused(order);
}

const std::vector<std::uint32_t>& LineOrders::getUnpaused(SortOrder order) {
  const std::size_t i = indexOf(order);
  if (workedOutAgain_[i]) return *workedOutAgain_[i];
  if (working_) {
    try {
      return orders_[i].get();
    } catch (const std::bad_alloc&) {
      // Memory may have been freed since the work ran out of it: the order is worked out again below.
    }
  }
  workedOutAgain_[i] = sortLines(lines_, order, collation_, threads_, isAbandoned_);
  return *workedOutAgain_[i];
}

bool LineOrders::isReady(SortOrder order) const {
  const std::size_t i = indexOf(order);
  return workedOutAgain_[i] || !working_ || orders_[i].wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

std::size_t LineOrders::memoryUsed() const {
  std::size_t bytes = 0;
  for (const SortOrder order : {SortOrder::Alphabetical, SortOrder::Points}) {
    const std::size_t i = indexOf(order);
    if (workedOutAgain_[i]) {
      bytes += workedOutAgain_[i]->capacity() * sizeof(std::uint32_t);
    } else if (working_ && isReady(order)) {
      // An order whose work failed holds nothing.
      try {
        bytes += orders_[i].get().capacity() * sizeof(std::uint32_t);
      } catch (...) {
      }
    }
  }
  return bytes;
}

std::shared_ptr<const std::vector<std::uint32_t>> LineOrders::share(SortOrder order) {
  const std::vector<std::uint32_t>& got = get(order);
  const std::size_t i = indexOf(order);
  if (workedOutAgain_[i]) return nullptr;
  // The workers' order lives in the state its futures share: a copy of the future keeps it.
  const auto kept = std::make_shared<const std::shared_future<std::vector<std::uint32_t>>>(orders_[i]);
  return {kept, &got};
}

}  // namespace quorvane
