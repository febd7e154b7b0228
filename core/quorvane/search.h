#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quorvane/categories.h"
#include "quorvane/collation.h"
#include "quorvane/flagged_lines.h"
#include "quorvane/flagged_names.h"
#include "quorvane/hit_lines.h"
#include "quorvane/hits_awaiting_order.h"
#include "quorvane/line_orders.h"
#include "quorvane/remembered_searches.h"
#include "quorvane/search_criteria.h"
#include "quorvane/sort_lines.h"
#include "quorvane/spell_lines.h"
#include "quorvane/worker_pool.h"

namespace quorvane {

// The search and the lists it works on: the loaded spell lines, their orders, and what the last
// search found (its wanted categories, its flags and its hits), from which a search that narrows
// it starts, besides the last few searches' flags and hits, which a search made again takes up. Both orders of the
// lines are worked out on worker threads as soon as the lines are loaded; a search that needs an order not ready yet
// waits for it. A search of many lines is split over the same number of threads.
class Search {
 public:
  // The fewest lines a search hands out as a piece: fewer cost more to hand over and wait for than
  // they take to test.
  static constexpr std::size_t kLinesPerPiece = std::size_t{1} << 15;

  // The lines are searched and ordered on `threads` threads, by `collation` or, where none is given,
  // by the user's locale's, opened at the first load; a search hands out pieces of at least
  // `linesPerPiece` lines, which only tests change, to split a small list into many pieces.
  explicit Search(std::optional<Collation> collation = std::nullopt, unsigned threads = defaultWorkerThreads(),
                  std::size_t linesPerPiece = kLinesPerPiece);

  // Loads a spell file; throws LoadError as SpellLines::loadFile does, after which the lines
  // read so far are searched.
  void load(const std::string& path, const LoadProgress& progress = {});
  void loadBytes(std::string_view bytes);

  // Every spell line in file order, unsorted and unfiltered, reading as loaded.
  HitLines listAllLines() const;

  // The spell lines that pass the criteria, in the criteria's order.
  HitLines RunSearch(const SearchCriteria& criteria);
  // What a search finds without waiting for its order: the hits, or, while their order is still
  // being worked out and they are too many to be ordered on their own at once, the ends of their
  // list (HitsAwaitingOrder); neither where only the whole order serves, the lines tested, so that
  // RunSearch lists them once it is ready.
  struct FoundWithoutWaiting {
    std::optional<HitLines> hits = std::nullopt;
    std::optional<HitsAwaitingOrder> awaiting = std::nullopt;
  };
  FoundWithoutWaiting RunSearchWithoutWaiting(const SearchCriteria& criteria);
  // Every hit of `awaiting`, listed from its flags in its order, waiting for the order where it is
  // not ready yet: the hits RunSearch gives. Where the flags of the last search are still those
  // they were found in, they are its hits listed, as though it had listed them.
  HitLines listAwaited(const HitsAwaitingOrder& awaiting);
  // Forgets every search made, so that the next one is worked out from the lines alone, as the first
  // after a load is.
  void forgetSearches();

  std::string_view hitLine(std::uint32_t line, SortOrder order, std::string& scratch) const {
    return quorvane::hitLine(spellLines_, line, order, scratch);
  }

  const SpellLines& spellLines() const { return spellLines_; }

  // The line numbers in the given order, waiting for the workers when they are not ready yet, and
  // worked out again where the workers ran out of memory; either changes what the orders hold.
  const std::vector<std::uint32_t>& order(SortOrder sortOrder);
  // True once the workers are done with the order, so that a search in it waits for nothing (but
  // where they ran out of memory, and the search works it out again).
  bool orderReady(SortOrder sortOrder) const { return !orders_ || orders_->isReady(sortOrder); }
  // Stops the work on the orders, from any thread, for lines about to be let go: only what was
  // ready before may be searched afterwards.
  void abandonOrders() {
    if (orders_) orders_->abandon();
  }

  // Stops the orders still being worked out for as long as the pause is held, so that what is done
  // with a search's hits has the cores to itself, as the search has; an order waited for goes on.
  std::optional<LineOrders::Pause> pauseOrders() {
    return orders_ ? std::optional<LineOrders::Pause>(std::in_place, *orders_) : std::nullopt;
  }

  // Calls `work(i)` for each i below `pieces`, spread over the search's threads, and returns when
  // all are done: for work on the loaded lines between searches, such as reading the lengths of
  // many hits. Not while a search runs.
  void spreadOverThreads(std::size_t pieces, const std::function<void(std::size_t)>& work) const {
    searchWorkers_.run(pieces, work);
  }
  std::size_t threadCount() const { return searchWorkers_.threads(); }

  // Bytes held for the lines, the orders worked out so far, the last search's flags and names and
  // the searches remembered.
  std::size_t memoryUsed() const;

 private:
  // Stops the work on the old lines' orders, loads, and starts the orders of the new lines, also
  // when the load ends part-way with an error.
  template <typename Load>
  void replaceLines(Load load);
  // Sets the bound of the searches remembered for the lines loaded.
  void rememberSearchesOfTheseLines();
  // RunSearch, or RunSearchWithoutWaiting where the search may not wait for its order.
  FoundWithoutWaiting search(const SearchCriteria& criteria, bool mayWait);
  // The hits of a search remembered, in `order`, its flags the flags again.
  FoundWithoutWaiting searchAgain(const RememberedSearches::Remembered& remembered, SortOrder order, bool mayWait);
  // Flags, in `words`, which flag no line of `stretch` yet, the lines of the stretch that pass
  // every test of `searched`, and keeps their names in `names` where they fit: with a name filter,
  // only the lines where one scan of their text, read with A-Z as a-z, finds it inside the name
  // are tested further.
  void flagHits(const FlaggedFor& searched, const FlagsStretch& stretch, std::span<std::uint64_t> words,
                FlaggedNames& names);
  // Whether every loaded line passes: no name filter, no wanted categories and bounds that hold
  // the points of every line that has any.
  bool everyLinePasses(const FlaggedFor& searched);
  // The lowest and highest points of the lines that have any; lowest above highest where none has.
  struct PointsSpan {
    std::int32_t lowest = std::numeric_limits<std::int32_t>::max();
    std::int32_t highest = std::numeric_limits<std::int32_t>::min();
  };
  PointsSpan spanOfPoints();
  void flagEveryLine();
  // The flagged lines in `sortOrder`: those of `listedBefore`, a list in that order that holds
  // them all, or of the whole order; while the order is worked out, few are sorted on their own,
  // and otherwise they wait for it unless they may not, when the ends of their list are sorted on
  // their own where that serves.
  FoundWithoutWaiting listFlagged(SortOrder sortOrder, const std::optional<LineNumbers>& listedBefore, bool mayWait);
  // The lines flagged in `flags` in `sortOrder`, listed from `listedBefore`, or from the order,
  // which they wait for.
  HitLines listFrom(SortOrder sortOrder, const std::optional<LineNumbers>& listedBefore,
                    std::span<const std::uint64_t> flags);
  // The `hits` flagged lines, sorted on their own in `sortOrder`.
  HitLines listFlaggedOnTheirOwn(SortOrder sortOrder, std::size_t hits);
  // The `hits` flagged lines as the ends of their list in `sortOrder`, sorted on their own, where
  // lines that begin alike leave ends of a few lines.
  std::optional<HitsAwaitingOrder> listEndsOfFlagged(SortOrder sortOrder, std::size_t hits);
  // The ends of the last search awaiting its order, in `order`, and the stamp of its flags.
  struct EndsAwaited {
    SortOrder order;
    std::uint64_t stamp;
    EndsOfOrder ends;
  };
  // The `hits` flagged lines awaiting their order, with `ends`, kept as the last search's.
  HitsAwaitingOrder awaitingOrder(SortOrder sortOrder, std::size_t hits, EndsOfOrder ends);
  // The flagged lines awaiting their order, of a search that narrowed the one of `before`: the
  // lines of its ends still flagged, where enough are left.
  std::optional<HitsAwaitingOrder> endsStillFlagged(const EndsAwaited& before);
  // Calls `work(part)` for each of `parts`, over the search threads, or on the calling thread alone
  // where the work looks at fewer than `piecesAlone` pieces of lines: `lines` lines.
  void runParts(std::size_t parts, std::size_t lines, std::size_t piecesAlone,
                const std::function<void(std::size_t)>& work);
  // How many pieces a search of the loaded lines is split into, for the search threads to take.
  std::size_t searchPieces() const;
  // Where each stretch of the flags' words that a piece flags starts, the last one ending at their end.
  std::vector<std::size_t> flagWordStarts() const;
  // The room for the names of the flagged lines of words [firstWord, endWord) of the flags: an
  // eighth of those lines' text.
  std::size_t namesRoom(std::size_t firstWord, std::size_t endWord) const;

  // Whether a search for `searched` can only keep some of the lines flagged: its bounds and wanted
  // categories are those the flags were found for and its name filter holds theirs, so every line
  // whose name holds it is flagged already.
  bool narrowsFlagged(const FlaggedFor& searched) const;
  // Unflags, in `words`, the flags as rewritten with the stamp `narrowed`, the flagged lines of
  // `stretch` of the flags before whose names do not hold the non-empty `nameFilter`, and keeps the
  // names of the lines left flagged in `names` where they fit. The names are read from `names`
  // where they are kept there for `stretch`.
  void unflagNamesWithout(std::string_view nameFilter, const FlagsStretch& stretch, std::uint64_t narrowed,
                          std::span<std::uint64_t> words, FlaggedNames& names);

  std::optional<Collation> collation_;
  unsigned threads_;
  std::size_t linesPerPiece_;
  SpellLines spellLines_;
  // After spellLines_ and collation_, which it reads until destroyed; made by the first load.
  std::optional<LineOrders> orders_;
  // Idle between searches, when spreadOverThreads lends it out.
  mutable WorkerPool searchWorkers_;
  FlaggedLines flagged_;
  // The flagged lines' names, a stretch of flagWordStarts() at a time, each with the stretch of
  // the flags it was kept for.
  std::vector<FlaggedNames> flaggedNames_;
  std::optional<PointsSpan> pointsSpan_;  // of the loaded lines, worked out when first needed
  RememberedSearches remembered_;
  std::optional<EndsAwaited> endsAwaited_;
};

}  // namespace quorvane
