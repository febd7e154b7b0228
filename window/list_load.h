#pragma once

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "quorvane/hit_lines.h"
#include "quorvane/search_criteria.h"
#include "window/list_file_watch.h"

namespace quorvane {

class Search;

// A spell list loaded beside the window, or at start before it shows: read, indexed and ordered
// into a search of its own on a thread of its own, where the hits the window is to show first are
// worked out too, so that the window's thread only takes the finished list. The window follows it
// by asking for its stage.
// Where no thread can be started, each step is done in the call that starts it.
class ListLoad {
 public:
  enum class Stage {
    Loading,    // reading and indexing the lines
    Loaded,     // the lines are loaded, or the load failed: prepare() hits, or give up
    Preparing,  // working out the hits asked for, after waiting for their order
    Prepared,   // the hits are ready: take() them, or prepare() others
    Failed,     // nothing to show: failure() says why
    Over,       // taken, or cancelled and its lines let go
  };

  // What the window takes: the loaded lines' search and the hits worked out on it.
  struct Prepared {
    std::shared_ptr<Search> search;
    std::optional<SearchCriteria> criteria;  // none: every line, in file order
    HitLines hits;
  };

  // Starts loading `path`, as the file system spells it.
  explicit ListLoad(QByteArray path);
  // Cancels what is not done and waits for the thread, which stops within milliseconds.
  ~ListLoad();
  ListLoad(const ListLoad&) = delete;
  ListLoad& operator=(const ListLoad&) = delete;

  const QByteArray& path() const { return path_; }
  // The file as it was when the load began.
  const ListFileWatch::State& before() const { return before_; }

  Stage stage() const;
  // Waits until the stage is no longer `stage`, `most` at the longest.
  void waitWhile(Stage stage, std::chrono::milliseconds most);
  // How much of reading and indexing the lines is done, from 0 to 1.
  double progress() const { return progress_.load(std::memory_order_relaxed); }
  // Why the load failed, or stopped part-way with the lines read before, if it did.
  std::exception_ptr failure() const;

  // From Loaded on, with lines loaded: works out the hits of `criteria`, or with none lists every
  // line, in place of any asked for before.
  void prepare(std::optional<SearchCriteria> criteria);
  // Once Prepared: what the hits were worked out for, and the list with them, which ends the load.
  std::optional<SearchCriteria> preparedFor() const;
  Prepared take();

  // Stops the work; the lines are let go on the load's thread.
  void cancel();
  // Whether the load's thread has ended, its lines let go or taken.
  bool ended() const {
    const std::lock_guard lock(mutex_);
    return ended_;
  }

 private:
  struct Cancelled {};

  void run();
  void loadLines();
  void prepareHits(std::optional<SearchCriteria> criteria);
  // Whether `order` is worked out before the load is cancelled or other hits are asked for.
  bool waitForOrder(SortOrder order);
  // Lets go of the lines and hits not taken.
  void letGo();

  const QByteArray path_;
  const ListFileWatch::State before_;
  std::atomic<double> progress_{0};
  std::atomic<bool> cancelled_{false};

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  // Set under the lock, read without it, so that asking for it never waits for the load's thread.
  std::atomic<Stage> stage_{Stage::Loading};
  std::exception_ptr failure_;
  std::shared_ptr<Search> search_;
  // The hits the window asked for last, not taken up yet.
  std::optional<std::optional<SearchCriteria>> askedFor_;
  Prepared prepared_;
  bool ended_ = false;
  std::jthread thread_;
};

}  // namespace quorvane
