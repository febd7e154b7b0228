/*
 * Serves hit lines and their display lengths by index, from either a full list or one whose order
 * is still awaited. Reads go through forEachHit, which uses the known ends of an awaited list
 * where it can and otherwise has listAll fill `hits_` once. The total length needs no order, so
 * wholeLength counts it from the flags. Work spread over threads relies on the listing having been
 * done beforehand, because `hits_` is filled without a lock.
 */
#include "window/hit_lines_source.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "quorvane/encoding.h"
#include "quorvane/flagged_lines.h"

namespace quorvane {

// Members are initialized in the order they are declared, so the order and the count are read
// before `hits` is moved from. The constructor below relies on the same.
HitLinesSource::HitLinesSource(std::shared_ptr<const Search> search, HitLines hits)
    : search_(std::move(search)),
      order_(hits.order),
      count_(static_cast<qsizetype>(hits.count())),
      hits_(std::move(hits)) {}

HitLinesSource::HitLinesSource(std::shared_ptr<const Search> search, HitsAwaitingOrder awaiting,
                               std::function<HitLines(const HitsAwaitingOrder&)> listAll)
    : search_(std::move(search)),
      order_(awaiting.order),
      count_(static_cast<qsizetype>(awaiting.count)),
      awaiting_(std::move(awaiting)),
      listAll_(std::move(listAll)) {}

void HitLinesSource::listAll() const {
  // Each constructor sets either `hits_` or `awaiting_`, so `awaiting_` has a value whenever
  // `hits_` has none.
  if (!hits_) hits_ = listAll_(*awaiting_);
}

void HitLinesSource::listAllFor(qsizetype first, qsizetype end) const {
  if (hits_ || first >= end) return;
  const auto firstEnd = static_cast<qsizetype>(awaiting_->first.size());
  const qsizetype lastStart = count_ - static_cast<qsizetype>(awaiting_->last.size());
  // The range has to lie wholly within one known end. With 100 hits and 10 known at each end, [0,
  // 10) and [90, 100) need no listing, but [5, 15) does.
  if (end <= firstEnd || first >= lastStart) return;
  listAll();
}

template <typename Visit>
void HitLinesSource::forEachHit(qsizetype first, qsizetype end, const Visit& visit) const {
  listAllFor(first, end);
  if (hits_) {
    std::for_each(hits_->lines.begin() + first, hits_->lines.begin() + end, visit);
    return;
  }
  // Reached only for indexes within a known end, so lineAt has a line to give.
  for (qsizetype index = first; index < end; ++index) visit(*awaiting_->lineAt(static_cast<std::size_t>(index)));
}

qsizetype HitLinesSource::lineCount() const { return count_; }

QString HitLinesSource::line(qsizetype index) const {
  std::uint32_t hit = 0;
  forEachHit(index, index + 1, [&](std::uint32_t line) { hit = line; });
  std::string scratch;
  const std::string_view text = search_->hitLine(hit, order_, scratch);
  // Room for one UTF-16 unit per byte, so the decoded text must never need more; the written
  // length then cuts off what is left over.
  QString shown(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
  const std::size_t length =
      writeDisplayText(text, search_->spellLines().encoding(), reinterpret_cast<char16_t*>(shown.data()));
  shown.truncate(static_cast<qsizetype>(length));
  return shown;
}

qsizetype HitLinesSource::lengthOf(qsizetype first, qsizetype end) const {
  const SpellLines& spellLines = search_->spellLines();
  std::string scratch;
  std::size_t length = 0;
  forEachHit(first, end, [&](std::uint32_t hit) { length += hitLineDisplayLength(spellLines, hit, order_, scratch); });
  return static_cast<qsizetype>(length);
}

std::optional<qsizetype> HitLinesSource::wholeLength() const {
  // A source built from a full list has no flags to read. A length found before the listing stays
  // valid, since listing changes no line.
  if (hits_ && !wholeLength_) return std::nullopt;
  if (!wholeLength_) {
    const SpellLines& spellLines = search_->spellLines();
    const std::vector<std::uint64_t>& flags = *awaiting_->flags;
    const std::size_t pieces = search_->threadCount();
    std::vector<std::size_t> lengths(pieces);
    search_->spreadOverThreads(pieces, [&](std::size_t piece) {
      std::string scratch;
      // Neighbouring pieces share their bounds, so no word is skipped or read twice: 10 words in 4
      // pieces split at 0, 2, 5, 7 and 10. Each piece adds to its own element and needs no lock.
      forEachFlagged(flags, flags.size() * piece / pieces, flags.size() * (piece + 1) / pieces, [&](std::uint32_t hit) {
        lengths[piece] += hitLineDisplayLength(spellLines, hit, order_, scratch);
      });
    });
    wholeLength_ = static_cast<qsizetype>(std::accumulate(lengths.begin(), lengths.end(), std::size_t{0}));
  }
  return wholeLength_;
}

// The hits the runs read are listed before the threads read them.
void HitLinesSource::runLengths(qsizetype first, qsizetype stride, qsizetype count, qsizetype* lengths) const {
  listAllFor(first, std::min(first + stride * count, count_));
  constexpr qsizetype kLinesForAPiece = 1 << 16;
  const auto threads = static_cast<qsizetype>(search_->threadCount());
  // One piece for each 65536 lines, at least one and at most one a thread: 1001 runs of 1024 lines
  // would make 15, so 8 threads get 8 pieces of up to 126 runs.
  const qsizetype pieces = std::clamp<qsizetype>(count * stride / kLinesForAPiece, 1, threads);
  const qsizetype runsPerPiece = (count + pieces - 1) / pieces;
  search_->spreadOverThreads(static_cast<std::size_t>(pieces), [&](std::size_t index) {
    const qsizetype begin = static_cast<qsizetype>(index) * runsPerPiece;
    // The qualified name calls the base's version; a plain call would come back to this override.
    // Rounding up can start a piece past the end, hence the floor of 0: 5 runs in 4 pieces of 2
    // start at 0, 2, 4 and 6, and the last has none.
    LineSource::runLengths(first + begin * stride, stride,
                           std::max<qsizetype>(std::min(runsPerPiece, count - begin), 0), lengths + begin);
  });
}

}  // namespace quorvane
