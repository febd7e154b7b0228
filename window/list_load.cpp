/*
 * Loads a list and works out its first hits away from the caller's thread. Construction starts
 * run(), which loads the lines and then sleeps until prepare() leaves a request, cancel() is
 * called or the stage ends the work. take() moves the finished result out. The request, result and
 * failure pass between the threads under mutex_, and changed_ wakes whichever side waits.
 */
#include "window/list_load.h"

#include <chrono>
#include <system_error>
#include <utility>

#include "quorvane/search.h"
#include "quorvane/worker_pool.h"

namespace quorvane {
namespace {

// How often a wait for an order looks whether it is worked out; a cancel ends the wait at once.
constexpr std::chrono::milliseconds kOrderPoll{5};

}  // namespace

// The parameter is moved from first, so State::of reads the member path_, which is declared before
// before_.
ListLoad::ListLoad(QByteArray path) : path_(std::move(path)), before_(ListFileWatch::State::of(path_)) {
  try {
    thread_ = std::jthread([this] { run(); });
    nameThread(thread_.native_handle(), "list load");
  } catch (const std::system_error&) {
    loadLines();
  }
}

// thread_ is declared last and so is destroyed first: its join ends while the members run() uses
// still exist.
ListLoad::~ListLoad() { cancel(); }

ListLoad::Stage ListLoad::stage() const { return stage_; }

void ListLoad::waitWhile(Stage stage, std::chrono::milliseconds most) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, most, [&] { return stage_ != stage; });
}

std::exception_ptr ListLoad::failure() const {
  const std::lock_guard lock(mutex_);
  return failure_;
}

void ListLoad::cancel() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the lock, so a waiter that has just tested its condition cannot miss the wake-up.
    cancelled_ = true;
    // The orders stop at once, not once the load's thread gets round to letting go of the lines.
    if (search_) search_->abandonOrders();
  }
  changed_.notify_all();
  if (!thread_.joinable()) letGo();
}

void ListLoad::run() {
  loadLines();
  for (;;) {
    std::optional<SearchCriteria> criteria;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock,
                    [this] { return cancelled_ || askedFor_ || stage_ == Stage::Over || stage_ == Stage::Failed; });
      if (cancelled_ || !askedFor_) break;
      // An outer value holding an empty inner one is a request too: it asks for every line.
      criteria = std::move(*askedFor_);
      askedFor_.reset();
    }
    prepareHits(std::move(criteria));
  }
  letGo();
}

void ListLoad::letGo() {
  std::shared_ptr<Search> search;
  Prepared prepared;
  {
    const std::lock_guard lock(mutex_);
    search = std::move(search_);
    prepared = std::move(prepared_);
  }
  // Freed here, outside the lock: a large list takes a while.
  search.reset();
  prepared = {};
  const std::lock_guard lock(mutex_);
  // Failed is kept, so the reason stays visible after the thread ends.
  if (stage_ != Stage::Failed) stage_ = Stage::Over;
  ended_ = true;
}

void ListLoad::loadLines() {
  std::shared_ptr<Search> search;
  std::exception_ptr failure;
  bool loaded = true;
  try {
    search = std::make_shared<Search>();
    search->load(path_.toStdString(), [this](double done) {
      progress_.store(done, std::memory_order_relaxed);
      if (cancelled_.load(std::memory_order_relaxed)) throw Cancelled{};
    });
  } catch (const Cancelled&) {
    loaded = false;
  } catch (const LoadStoppedPartWay&) {
    // loaded stays true here: the lines read so far are kept, and the stage becomes Loaded with
    // failure_ set as well.
    failure = std::current_exception();
  } catch (...) {
    failure = std::current_exception();
    loaded = false;
  }
  if (!loaded) search.reset();
  {
    const std::lock_guard lock(mutex_);
    failure_ = failure;
    search_ = std::move(search);
    stage_ = cancelled_ ? Stage::Over : search_ ? Stage::Loaded : Stage::Failed;
  }
  changed_.notify_all();
}

void ListLoad::prepare(std::optional<SearchCriteria> criteria) {
  {
    const std::lock_guard lock(mutex_);
    askedFor_ = std::move(criteria);
    stage_ = Stage::Preparing;
  }
  changed_.notify_all();
  if (thread_.joinable()) return;
  std::optional<SearchCriteria> asked = std::move(*askedFor_);
  askedFor_.reset();
  prepareHits(std::move(asked));
}

bool ListLoad::waitForOrder(SortOrder order) {
  std::unique_lock lock(mutex_);
  while (!search_->orderReady(order)) {
    // The wait gives up the lock, so prepare() and cancel() can get in between two looks at the
    // order.
    changed_.wait_for(lock, kOrderPoll, [this] { return cancelled_ || askedFor_; });
    if (cancelled_ || askedFor_) return false;
  }
  return true;
}

void ListLoad::prepareHits(std::optional<SearchCriteria> criteria) {
  try {
    // The stage is left alone: run() goes on to the newer request or the cancel.
    if (criteria && !waitForOrder(criteria->order)) return;
    HitLines hits = criteria ? search_->RunSearch(*criteria) : search_->listAllLines();
    const std::lock_guard lock(mutex_);
    // The search stays null here until take() fills it in.
    prepared_ = {nullptr, std::move(criteria), std::move(hits)};
    // Hits asked for meanwhile are worked out next.
    if (!askedFor_) stage_ = Stage::Prepared;
  } catch (...) {
    const std::lock_guard lock(mutex_);
    failure_ = std::current_exception();
    stage_ = Stage::Failed;
  }
  changed_.notify_all();
}

std::optional<SearchCriteria> ListLoad::preparedFor() const {
  const std::lock_guard lock(mutex_);
  return prepared_.criteria;
}

ListLoad::Prepared ListLoad::take() {
  Prepared taken;
  {
    const std::lock_guard lock(mutex_);
    taken = std::move(prepared_);
    taken.search = std::move(search_);
    prepared_ = {};
    // Over also wakes run(), which then ends with no lines left to free.
    stage_ = Stage::Over;
  }
  changed_.notify_all();
  return taken;
}

}  // namespace quorvane
