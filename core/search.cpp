#include "quorvane/search.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <numeric>

#include "quorvane/memory_room.h"
#include "quorvane/text.h"

namespace quorvane {

Search::Search(std::optional<Collation> collation, unsigned threads, std::size_t linesPerPiece)
    : collation_(std::move(collation)),
      threads_(threads),
      linesPerPiece_(std::max<std::size_t>(1, linesPerPiece)),
      searchWorkers_(threads_, "search") {}

// The orders are made in place, and making them throws nothing, so there are orders whatever
// the load ends with. The collation is opened first, which may fail, while the lines are as they
// were.
template <typename Load>
void Search::replaceLines(Load load) {
  if (!collation_) collation_.emplace(Collation::forUserLocale());
  flagged_.clear();
  flaggedNames_.clear();
  remembered_.forgetAll();
  pointsSpan_.reset();
  orders_.reset();
  try {
    load();
  } catch (...) {
    orders_.emplace(spellLines_, *collation_, threads_);
    rememberSearchesOfTheseLines();
    throw;
  }
  orders_.emplace(spellLines_, *collation_, threads_);
  rememberSearchesOfTheseLines();
}

// The searches remembered take at most a share of the lines' text, and never less than a mebibyte.
void Search::rememberSearchesOfTheseLines() {
  constexpr std::size_t kLeastRemembered = std::size_t{1} << 20;
  remembered_ = RememberedSearches(std::max(kLeastRemembered, spellLines_.text().size() / kFileBytesPerRememberedByte));
}

void Search::forgetSearches() {
  flagged_.clear();
  remembered_.forgetAll();
}

void Search::load(const std::string& path, const LoadProgress& progress) {
  replaceLines([&] { spellLines_.loadFile(path, progress); });
}

void Search::loadBytes(std::string_view bytes) {
  replaceLines([&] { spellLines_.loadBytes(bytes); });
}

HitLines Search::listAllLines() const {
  return {LineNumbers::inFileOrder(spellLines_.size()), SortOrder::Alphabetical};
}

const std::vector<std::uint32_t>& Search::order(SortOrder sortOrder) {
  static const std::vector<std::uint32_t> kNoLines;
  return orders_ ? orders_->get(sortOrder) : kNoLines;
}

std::size_t Search::memoryUsed() const {
  std::size_t names = 0;
  for (const FlaggedNames& part : flaggedNames_) names += part.bytesHeld();
  return spellLines_.memoryUsed() + (orders_ ? orders_->memoryUsed() : 0) + flagged_.bytesHeld() + names +
         remembered_.bytesHeld();
}

namespace {

// A search is split into a few pieces a thread, so that threads that are done early, with their
// data closer at hand, take on pieces of those that are not.
constexpr std::size_t kSearchPiecesPerThread = 4;

// Work on fewer lines than these many pieces' worth is done on the calling thread alone, since it
// takes less time than waking the search threads and, on a busy machine, waiting for them: the
// lines whose text is scanned, the flagged lines whose names are tested again, and the candidates
// looked up when hits are listed.
constexpr std::size_t kPiecesScannedAlone = 2;
constexpr std::size_t kPiecesNarrowedAlone = 1;
constexpr std::size_t kPiecesListedAlone = 8;

// Where each of `parts` stretches of `count` items starts, the last one ending at `count`;
// each start but the first is a multiple of `granule`.
std::vector<std::size_t> partStarts(std::size_t count, std::size_t parts, std::size_t granule) {
  std::vector<std::size_t> starts;
  for (std::size_t part = 0; part < parts; ++part) starts.push_back(count * part / parts / granule * granule);
  starts.push_back(count);
  return starts;
}

}  // namespace

void Search::runParts(std::size_t parts, std::size_t lines, std::size_t piecesAlone,
                      const std::function<void(std::size_t)>& work) {
  if (lines < piecesAlone * linesPerPiece_) {
    for (std::size_t part = 0; part < parts; ++part) work(part);
  } else {
    searchWorkers_.run(parts, work);
  }
}

std::size_t Search::searchPieces() const {
  return std::clamp<std::size_t>(spellLines_.size() / linesPerPiece_, 1,
                                 searchWorkers_.threads() * kSearchPiecesPerThread);
}

// Whole words, so that no two threads flag lines in the same word.
std::vector<std::size_t> Search::flagWordStarts() const {
  return partStarts((spellLines_.size() + 63) / 64, searchPieces(), 1);
}

std::size_t Search::namesRoom(std::size_t firstWord, std::size_t endWord) const {
  const auto textOffset = [&](std::size_t word) {
    return word * 64 < spellLines_.size() ? spellLines_.offset(word * 64) : spellLines_.text().size();
  };
  return (textOffset(endWord) - textOffset(firstWord)) / kTextBytesPerNamesByte;
}

void Search::flagHits(const FlaggedFor& searched, const FlagsStretch& stretch, std::span<std::uint64_t> words,
                      FlaggedNames& names) {
  const std::string_view nameFilter = searched.nameFilter;
  const std::size_t first = stretch.firstWord * 64;
  const std::size_t end = std::min(stretch.endWord * 64, spellLines_.size());
  // Without a name filter the names of every line that passes would be kept: they outgrow their
  // room unless few lines pass, whose names a search that narrows this one fetches soon enough,
  // and writing them until they do only fills the room's pages. The room is handed back instead.
  FlaggedNames::Keeping keeping = nameFilter.empty()
                                      ? names.keepNone()
                                      : names.start(stretch, nameFilter, namesRoom(stretch.firstWord, stretch.endWord));
  const bool anyCategory = !searched.wanted.empty();
  const char* const readableEnd = spellLines_.text().data() + spellLines_.text().size();
  auto passesTheOtherTests = [&](std::size_t i) {
    const std::int32_t points = spellLines_.pointsValue(i);
    return (points == -1 || (points >= searched.lowest && points <= searched.highest)) &&
           (!anyCategory || MatchCategory(searched.wanted, spellLines_.categories(i), readableEnd));
  };
  if (nameFilter.empty()) {
    // A word of flags at a time, written once.
    for (std::size_t word = stretch.firstWord; word < stretch.endWord; ++word) {
      std::uint64_t flags = 0;
      for (std::size_t i = word * 64; i < std::min(word * 64 + 64, end); ++i)
        flags |= std::uint64_t{passesTheOtherTests(i)} << (i % 64);
      words[word] = flags;
    }
    return;
  }
  // `nameFrom` is where the name filter first matches the line's name.
  auto flagIfTheOtherTestsPass = [&](std::size_t i, std::size_t nameFrom) {
    const bool pass = passesTheOtherTests(i);
    words[i / 64] |= std::uint64_t{pass} << (i % 64);
    if (pass) keeping.add(spellLines_.name(i).substr(nameFrom));
  };

  // The lines lie one after another with nothing between them, so a match may run past its
  // line's name or into the next line: only one that ends within the name counts. The first
  // match in a line is its earliest, so when it does not count no later one in the line does.
  const std::string_view text = spellLines_.text();
  const std::size_t textStart = first < end ? spellLines_.offset(first) : text.size();
  const std::size_t textEnd = end < spellLines_.size() ? spellLines_.offset(end) : text.size();
  std::size_t line = first;
  forEachMatch(text.substr(textStart, textEnd - textStart), nameFilter, [&](std::size_t local) {
    const std::size_t at = textStart + local;
    line = spellLines_.lineAt(at, line);
    const std::size_t start = spellLines_.offset(line);
    if (at + nameFilter.size() <= start + spellLines_.name(line).size()) flagIfTheOtherTestsPass(line, at - start);
    return start + spellLines_.line(line++).size() - textStart;
  });
}

bool Search::everyLinePasses(const FlaggedFor& searched) {
  if (!searched.nameFilter.empty() || !searched.wanted.empty()) return false;
  if (!pointsSpan_) pointsSpan_ = spanOfPoints();
  return searched.lowest <= pointsSpan_->lowest && pointsSpan_->highest <= searched.highest;
}

Search::PointsSpan Search::spanOfPoints() {
  const std::size_t parts = searchPieces();
  const std::vector<std::size_t> lineStarts = partStarts(spellLines_.size(), parts, 1);
  std::vector<PointsSpan> spans(parts);
  searchWorkers_.run(parts, [&](std::size_t part) {
    for (std::size_t i = lineStarts[part]; i < lineStarts[part + 1]; ++i) {
      const std::int32_t points = spellLines_.pointsValue(i);
      if (points == -1) continue;
      spans[part].lowest = std::min(spans[part].lowest, points);
      spans[part].highest = std::max(spans[part].highest, points);
    }
  });
  PointsSpan span;
  for (const PointsSpan& of : spans) span = {std::min(span.lowest, of.lowest), std::max(span.highest, of.highest)};
  return span;
}

void Search::flagEveryLine() {
  const std::span<std::uint64_t> words = flagged_.rewrite((spellLines_.size() + 63) / 64, ~std::uint64_t{0});
  if (const std::size_t rest = spellLines_.size() % 64; rest != 0) words.back() = (std::uint64_t{1} << rest) - 1;
}

HitLines Search::RunSearch(const SearchCriteria& criteria) { return *search(criteria, true).hits; }

Search::FoundWithoutWaiting Search::RunSearchWithoutWaiting(const SearchCriteria& criteria) {
  return search(criteria, false);
}

HitLines Search::listAwaited(const HitsAwaitingOrder& awaiting) {
  const std::optional<LineOrders::Pause> ordersPaused = pauseOrders();
  HitLines found = listFrom(awaiting.order, std::nullopt, *awaiting.flags);
  if (flagged_.stamp() == awaiting.stamp && flagged_.flaggedFor()) {
    flagged_.listed(found);
    remembered_.remember(*flagged_.flaggedFor(), flagged_.words(), found);
  }
  return found;
}

// Tests the lines in file order, then lists the hits in the wanted order, each step split over
// the search threads: the lines in stretches of file order, then the order in stretches of its own.
Search::FoundWithoutWaiting Search::search(const SearchCriteria& criteria, bool mayWait) {
  // The orders still being worked out stop meanwhile, so that the search has the cores to itself.
  const std::optional<LineOrders::Pause> ordersPaused = pauseOrders();
  const Encoding encoding = spellLines_.encoding();
  FlaggedFor searched{lowercase(toFileText(criteria.name, encoding)), criteria.lowest, criteria.highest, {}};
  GetCategories(criteria, encoding, searched.wanted);
  if (const FlaggedFor* const flagged = flagged_.flaggedFor(); flagged && *flagged == searched) {
    if (std::optional<LineNumbers> listed = flagged_.listedIn(criteria.order))
      return {HitLines{std::move(*listed), criteria.order}};
  } else if (const RememberedSearches::Remembered* const remembered = remembered_.find(searched)) {
    return searchAgain(*remembered, criteria.order, mayWait);
  }
  const std::size_t parts = searchPieces();
  const std::vector<std::size_t> wordStarts = flagWordStarts();
  flaggedNames_.resize(parts);

  const bool narrowing = narrowsFlagged(searched);
  // A search that narrows the last one keeps some of its hits: in the same order, in theirs, or
  // those of the ends of their list, where they await their order.
  const std::optional<LineNumbers> listedBefore =
      narrowing ? flagged_.listedIn(criteria.order) : std::optional<LineNumbers>();
  const bool narrowsEnds =
      narrowing && endsAwaited_ && endsAwaited_->stamp == flagged_.stamp() && endsAwaited_->order == criteria.order;
  if (narrowing) {
    // Under the same name filter as well every flagged line stays flagged.
    if (searched.nameFilter != flagged_.flaggedFor()->nameFilter) {
      const std::uint64_t kept = flagged_.stamp();
      const std::size_t flaggedBefore = flagged_.flaggedCount().value_or(spellLines_.size());
      const std::span<std::uint64_t> words = flagged_.rewrite();
      runParts(parts, flaggedBefore, kPiecesNarrowedAlone, [&](std::size_t part) {
        unflagNamesWithout(searched.nameFilter, {kept, wordStarts[part], wordStarts[part + 1]}, flagged_.stamp(), words,
                           flaggedNames_[part]);
      });
    }
  } else if (everyLinePasses(searched)) {
    flagEveryLine();
  } else {
    const std::span<std::uint64_t> words = flagged_.rewrite((spellLines_.size() + 63) / 64, 0);
    runParts(parts, spellLines_.size(), kPiecesScannedAlone, [&](std::size_t part) {
      flagHits(searched, {flagged_.stamp(), wordStarts[part], wordStarts[part + 1]}, words, flaggedNames_[part]);
    });
  }
  flagged_.seal(std::move(searched));
  FoundWithoutWaiting found;
  if (narrowsEnds && !mayWait && !orders_->isReady(criteria.order)) found.awaiting = endsStillFlagged(*endsAwaited_);
  if (!found.awaiting) found = listFlagged(criteria.order, listedBefore, mayWait);
  if (found.hits) {
    flagged_.listed(*found.hits);
    remembered_.remember(*flagged_.flaggedFor(), flagged_.words(), *found.hits);
  } else if (found.awaiting) {
    remembered_.rememberAwaiting(*flagged_.flaggedFor(), flagged_.words(), criteria.order, endsAwaited_->ends);
  }
  return found;
}

// The flags are written anew, so that no names kept for the flags before are taken for theirs.
Search::FoundWithoutWaiting Search::searchAgain(const RememberedSearches::Remembered& remembered, SortOrder order,
                                                bool mayWait) {
  const std::span<std::uint64_t> words = flagged_.rewrite(remembered.flags.size(), 0);
  std::copy(remembered.flags.begin(), remembered.flags.end(), words.begin());
  flagged_.seal(remembered.flaggedFor);
  const bool sameOrder = remembered.hits.order == order;
  // The ends of hits still awaiting their order serve again until it is ready.
  if (sameOrder && remembered.endsAwaitingOrder && !mayWait && !orders_->isReady(order))
    return {.awaiting = awaitingOrder(order, flagged_.count(), *remembered.endsAwaitingOrder)};
  FoundWithoutWaiting found = sameOrder && !remembered.endsAwaitingOrder ? FoundWithoutWaiting{remembered.hits}
                                                                         : listFlagged(order, std::nullopt, mayWait);
  if (found.hits) flagged_.listed(*found.hits);
  return found;
}

// While their order is worked out, hits no more than these are sorted on their own at once, which
// takes about a millisecond; more are listed as the ends of their list, these many lines at each
// end at least, enough for the results area to show its first and last screenful, until the order
// is ready. Where their lines begin too much alike for that, hits no more than a share of the lines
// are still sorted on their own; that takes a small share of the whole order's time.
constexpr std::size_t kHitsSortedAtOnce = std::size_t{1} << 14;
constexpr std::size_t kLinesAtEachEnd = 2048;
// A search that narrows hits awaiting their order keeps as its own ends those of theirs it still
// flags, where at least these many are left at each end.
constexpr std::size_t kLinesAtEachEndNarrowed = 512;
constexpr std::size_t kLinesPerFewHits = 16;

Search::FoundWithoutWaiting Search::listFlagged(SortOrder sortOrder, const std::optional<LineNumbers>& listedBefore,
                                                bool mayWait) {
  // Before the first load there are no lines, and no orders.
  if (!orders_) return {HitLines{}};
  if (!listedBefore && !orders_->isReady(sortOrder)) {
    const std::size_t hits = flagged_.count();
    // Every line is the order itself, shared once it is ready.
    const bool someLines = hits < spellLines_.size();
    if (someLines && hits <= kHitsSortedAtOnce) return {listFlaggedOnTheirOwn(sortOrder, hits)};
    if (!mayWait) {
      if (std::optional<HitsAwaitingOrder> ends = listEndsOfFlagged(sortOrder, hits))
        return {.awaiting = std::move(ends)};
    }
    if (someLines && hits <= spellLines_.size() / kLinesPerFewHits) return {listFlaggedOnTheirOwn(sortOrder, hits)};
    if (!mayWait) return {};
  }
  return {listFrom(sortOrder, listedBefore, flagged_.words())};
}

std::optional<HitsAwaitingOrder> Search::listEndsOfFlagged(SortOrder sortOrder, std::size_t hits) {
  std::optional<EndsOfOrder> ends =
      sortEndsOfFlagged(spellLines_, flagged_.words(), sortOrder, *collation_, searchWorkers_, kLinesAtEachEnd);
  if (!ends) return std::nullopt;
  return awaitingOrder(sortOrder, hits, std::move(*ends));
}

HitsAwaitingOrder Search::awaitingOrder(SortOrder sortOrder, std::size_t hits, EndsOfOrder ends) {
  endsAwaited_ = EndsAwaited{sortOrder, flagged_.stamp(), ends};
  return HitsAwaitingOrder{
      sortOrder,
      hits,
      std::move(ends.first),
      std::move(ends.last),
      std::make_shared<const std::vector<std::uint64_t>>(flagged_.words().begin(), flagged_.words().end()),
      flagged_.stamp()};
}

// The lines still flagged of a prefix of the last search's list, in its order, are a prefix of the
// list of the lines flagged now, and those of a suffix a suffix.
std::optional<HitsAwaitingOrder> Search::endsStillFlagged(const EndsAwaited& before) {
  const std::span<const std::uint64_t> words = flagged_.words();
  const auto stillFlagged = [&](const std::vector<std::uint32_t>& lines) {
    std::vector<std::uint32_t> kept;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(kept),
                 [&](std::uint32_t line) { return isFlaggedIn(words, line); });
    return kept;
  };
  const SortOrder order = before.order;
  EndsOfOrder ends{stillFlagged(before.ends.first), stillFlagged(before.ends.last)};
  const std::size_t hits = flagged_.count();
  if (std::min(ends.first.size(), ends.last.size()) < kLinesAtEachEndNarrowed ||
      ends.first.size() + ends.last.size() >= hits)
    return std::nullopt;
  return awaitingOrder(order, hits, std::move(ends));
}

HitLines Search::listFrom(SortOrder sortOrder, const std::optional<LineNumbers>& listedBefore,
                          std::span<const std::uint64_t> flags) {
  if (flagsEvery(flags, spellLines_.size())) {
    // Every line in the order: the hits are the order itself, shared rather than copied.
    if (auto shared = orders_->share(sortOrder)) return HitLines{LineNumbers::sharing(std::move(shared)), sortOrder};
  }
  const std::uint32_t* const candidates = listedBefore ? listedBefore->data() : order(sortOrder).data();
  const std::size_t parts = searchPieces();
  // Two passes over the candidates, a stretch a piece: the first looks up which are hits, from all
  // over the flags, and notes it in order beside the candidates, counting each stretch's hits; the
  // second reads the notes in order and writes the hits where those of the stretches before end.
  const std::size_t candidateCount = listedBefore ? listedBefore->size() : spellLines_.size();
  const std::vector<std::size_t> orderStarts = partStarts(candidateCount, parts, 64);
  std::vector<std::uint64_t> candidateIsHit((candidateCount + 63) / 64);
  std::vector<std::size_t> hitsBefore(parts + 1, 0);
  runParts(parts, candidateCount, kPiecesListedAlone, [&](std::size_t part) {
    std::size_t hits = 0;
    for (std::size_t k = orderStarts[part]; k < orderStarts[part + 1]; k += 64) {
      const std::size_t count = std::min<std::size_t>(64, orderStarts[part + 1] - k);
      // The flags the next candidates look up are fetched while these are looked up.
      for (std::size_t next = k + 64; next < std::min(k + 128, orderStarts[part + 1]); ++next) {
        __builtin_prefetch(&flags[candidates[next] / 64]);
      }
      std::uint64_t word = 0;
      for (std::size_t bit = 0; bit < count; ++bit)
        word |= std::uint64_t{isFlaggedIn(flags, candidates[k + bit])} << bit;
      candidateIsHit[k / 64] = word;
      hits += static_cast<std::size_t>(std::popcount(word));
    }
    hitsBefore[part + 1] = hits;
  });
  std::partial_sum(hitsBefore.begin(), hitsBefore.end(), hitsBefore.begin());
  // A narrowing search that keeps every hit of the last one shares its list.
  if (listedBefore && hitsBefore.back() == candidateCount) return HitLines{*listedBefore, sortOrder};

  HitLines found{LineNumbers::uninitialised(hitsBefore.back()), sortOrder};
  runParts(parts, candidateCount, kPiecesListedAlone, [&](std::size_t part) {
    std::uint32_t* out = found.lines.writable() + hitsBefore[part];
    for (std::size_t k = orderStarts[part]; k < orderStarts[part + 1]; k += 64) {
      for (std::uint64_t left = candidateIsHit[k / 64]; left != 0; left &= left - 1) {
        *out++ = candidates[k + static_cast<std::size_t>(std::countr_zero(left))];
      }
    }
  });
  return found;
}

// The flagged lines are listed in file order, a stretch of the flags' words a part, each part
// writing where the hits of those before it end, then sorted by the keys the orders are sorted by.
HitLines Search::listFlaggedOnTheirOwn(SortOrder sortOrder, std::size_t hits) {
  const std::size_t parts = searchPieces();
  const std::vector<std::size_t> wordStarts = flagWordStarts();
  const std::span<const std::uint64_t> words = flagged_.words();
  std::vector<std::size_t> hitsBefore(parts + 1, 0);
  for (std::size_t part = 0; part < parts; ++part) {
    hitsBefore[part + 1] = hitsBefore[part];
    for (std::size_t word = wordStarts[part]; word < wordStarts[part + 1]; ++word)
      hitsBefore[part + 1] += static_cast<std::size_t>(std::popcount(words[word]));
  }
  std::vector<std::uint32_t> inFileOrder(hits);
  runParts(parts, hits, kPiecesListedAlone, [&](std::size_t part) {
    std::uint32_t* out = inFileOrder.data() + hitsBefore[part];
    forEachFlagged(words, wordStarts[part], wordStarts[part + 1], [&](std::uint32_t line) { *out++ = line; });
  });
  return {LineNumbers::holding(sortSomeLines(spellLines_, inFileOrder, sortOrder, *collation_, searchWorkers_)),
          sortOrder};
}

}  // namespace quorvane
