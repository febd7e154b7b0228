#include "quorvane/sort_lines.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "quorvane/ascii_sort_keys.h"
#include "quorvane/flagged_lines.h"
#include "quorvane/hit_lines.h"
#include "quorvane/memory_room.h"
#include "quorvane/points_order_line.h"
#include "quorvane/worker_pool.h"

namespace quorvane {
namespace {

// The lines are keyed in pieces of this many lines, taken by whichever worker is free.
constexpr unsigned kLinesPerPieceShift = 12;
constexpr std::size_t kLinesPerPiece = std::size_t{1} << kLinesPerPieceShift;
// How many steps of sorting (a line counted or moved, a comparison) a worker takes between two
// looks at whether its work was abandoned; keying a line counts as a few.
constexpr std::size_t kStepsBetweenLooks = 16384;
constexpr std::size_t kStepsPerLineKeyed = 4;
constexpr std::size_t kHeadBytes = sizeof(std::uint64_t);
// The least a piece's rests grow by when they are full.
constexpr std::size_t kLeastRestGrowth = 4096;
// How many lines ahead of a pass over keyed lines what their keys are read on from is fetched.
constexpr std::size_t kFetchAhead = 24;
// A stretch of at most this many lines is sorted by comparing heads rather than by their bytes.
constexpr std::size_t kFewLines = 96;
// The lines are split into stretches until none holds more than a share of them this many times
// smaller than a worker's, so that the workers' work comes out about even.
constexpr std::size_t kStretchesPerWorker = 8;
// How many stretches a step of sorting makes at most: one a value of a byte.
constexpr std::size_t kMostParts = 256;

// Counts the steps of one worker's keying or sorting, and looks at whether the work was abandoned
// every so many of them. Once a look says so, every worker stops at its next count without looking again.
class Looks {
 public:
  Looks(const Abandonment& abandoned, SortStage stage, std::atomic<bool>& stopped)
      : abandoned_(abandoned), stage_(stage), stopped_(stopped) {
    if (stopped_.load(std::memory_order_relaxed)) throw OrderAbandoned();
  }

  void count(std::size_t steps) {
    steps_ += steps;
    if (steps_ < kStepsBetweenLooks) return;
    steps_ = 0;
    if (stopped_.load(std::memory_order_relaxed) || abandoned_(stage_)) {
      stopped_.store(true, std::memory_order_relaxed);
      throw OrderAbandoned();
    }
  }

 private:
  const Abandonment& abandoned_;
  const SortStage stage_;
  std::atomic<bool>& stopped_;
  std::size_t steps_ = 0;
};

// A hit line in alphabetical order: the line as it is, in the terms of PointsOrderLine.
struct LineAsItIs {
  std::string_view text;

  char at(std::size_t at) const { return text[at]; }
  std::size_t inLine(std::size_t at, std::size_t count) const {
    return at + count <= text.size() ? at : std::string_view::npos;
  }
  std::string_view line() const { return text; }
};

// The lines being sorted: every line, or some of them, ascending.
class SortedLines {
 public:
  SortedLines(std::size_t lineCount, const std::span<const std::uint32_t>* some)
      : lineCount_(lineCount), some_(some ? std::optional(*some) : std::nullopt) {}

  std::size_t size() const { return some_ ? some_->size() : lineCount_; }
  std::uint32_t line(std::size_t k) const { return some_ ? (*some_)[k] : static_cast<std::uint32_t>(k); }
  // The place among them of the first line at or after `line`.
  std::size_t placeOf(std::size_t line) const {
    if (!some_) return std::min(line, lineCount_);
    return static_cast<std::size_t>(std::lower_bound(some_->begin(), some_->end(), line) - some_->begin());
  }

 private:
  std::size_t lineCount_;
  std::optional<std::span<const std::uint32_t>> some_;
};

// A line's place in an order while the lines are sorted. `head` holds 8 bytes of the line's sort
// key, most significant first and zero past the key's end: at first its first bytes, behind its
// group (the points value) in points order, then further and further bytes as the sort reads on.
// `rest` tells where the key goes on (LineKeys).
struct KeyedLine {
  std::uint64_t head;
  std::uint32_t rest;
  std::uint32_t line;
};

// The group of a line in points order, its points value, with its sign bit flipped, so that groups
// compare as unsigned numbers do: the head's first two bytes.
std::uint64_t pointsGroup(const SpellLines& lines, std::size_t line) {
  return static_cast<std::uint16_t>(lines.pointsValue(line)) ^ 0x8000u;
}
constexpr unsigned kGroupShift = 48;

// A key that ends within the head leaves its last byte zero.
bool runsOnPastHead(std::uint64_t head) { return (head & 0xFF) != 0; }

unsigned byteOfHead(std::uint64_t head, std::size_t byte) {
  return static_cast<unsigned>(head >> (8 * (kHeadBytes - 1 - byte))) & 0xFF;
}

// The sort keys of the lines in one order, past their first heads. A line whose characters are
// all ASCII and weigh one byte each, as most lines of plain letters, digits and spaces do, has a
// key that is its characters' weights, then a short tail: its key is read from the line itself,
// whose place in its piece of lines and size its `rest` holds. The keys of other lines are written
// out into one text a piece of lines, each ended by a zero byte, which no sort key holds, and
// their `rest` is where in it.
class LineKeys {
 public:
  LineKeys(const SpellLines& lines, SortOrder order, const Collation& collation);

  std::size_t pieces() const { return restsOfPieces_.size(); }
  // How the head of `line` starts, as far as it can be told without keying the line: by its group
  // in points order; in alphabetical order by the weights of its first characters that weigh one
  // byte each and come before an ASCII character, which joins none of them in a contraction nor
  // combines with them. The bytes known, in their places in the head, and how many.
  struct HeadStart {
    std::uint64_t bytes = 0;
    std::size_t count = 0;
  };
  HeadStart headStartOf(std::size_t line) const {
    HeadStart start;
    if (order_ == SortOrder::Points) return {pointsGroup(lines_, line) << kGroupShift, kHeadBytes - keyBytesInHead_};
    if (!ascii_) return start;
    const std::string_view text = lines_.line(line);
    for (; start.count < kHeadBytes && start.count + 1 < text.size(); ++start.count) {
      const unsigned weight = ascii_->oneByteWeight(text[start.count]);
      if (weight == 0 || static_cast<unsigned char>(text[start.count + 1]) >= 0x80) break;
      start.bytes |= std::uint64_t{weight} << (8 * (kHeadBytes - 1 - start.count));
    }
    return start;
  }
  // Lets go of the rests of the keys of `piece`, where only the lines' heads were wanted.
  void forgetRests(std::size_t piece) { std::string().swap(restsOfPieces_[piece]); }

  // Keys the lines of `piece` of the lines among `sorted`, the lines sorted, whose places in them
  // are [first, end), into keyed[first, end): the group and the first bytes of each key go into its
  // head, the rest of a key not read from its line into the rests of `piece`. `collation` is
  // shared with the other workers.
  void keyPiece(std::size_t piece, const SortedLines& sorted, std::size_t first, std::size_t end,
                const Collation& collation, Looks& looks, KeyedLine* keyed);

  // Bytes [restRead, restRead + 8) of the key of `keyed` past its first head, zero past its end.
  std::uint64_t window(const KeyedLine& keyed, std::size_t restRead) const {
    if (readsFromLine(keyed)) return bytesOf(lineOf(keyed), keyBytesInHead_ + restRead);
    const char* const bytes = restOf(keyed) + restRead;
    std::uint64_t head = 0;
    bool ended = false;
    for (std::size_t k = 0; k < kHeadBytes; ++k) {
      ended = ended || bytes[k] == 0;
      head = head << 8 | (ended ? 0u : static_cast<unsigned char>(bytes[k]));
    }
    return head;
  }

  // Passes over keyed lines in no order fetch what window will read a few lines ahead.
  void fetch(const KeyedLine& keyed, std::size_t restRead) const {
    __builtin_prefetch((readsFromLine(keyed) ? lineOf(keyed).data() : restOf(keyed)) + restRead);
  }

 private:
  // The `rest` of a line read from itself: this bit, its place in its piece's text, and its size
  // in the lowest byte. A piece's lines of up to 255 characters take less than 2^23 bytes.
  static constexpr std::uint32_t kFromLine = 0x80000000;
  static constexpr unsigned kPlaceShift = 8;

  static bool readsFromLine(const KeyedLine& keyed) { return (keyed.rest & kFromLine) != 0; }
  std::string_view lineOf(const KeyedLine& keyed) const {
    const std::uint64_t place =
        pieceStarts_[keyed.line >> kLinesPerPieceShift] + ((keyed.rest & ~kFromLine) >> kPlaceShift);
    return lines_.text().substr(place, keyed.rest & 0xFF);
  }
  const char* restOf(const KeyedLine& keyed) const {
    return restsOfPieces_[keyed.line >> kLinesPerPieceShift].data() + keyed.rest;
  }

  // The first 8 bytes of the key of the line `text`, where it can be read from the line: where its
  // hit line weighs one byte a character and, in points order, is the line's own characters in
  // another order.
  std::optional<std::uint64_t> firstBytesFromLine(std::string_view text) const {
    if (!ascii_ || !ascii_->weighsOneByteEach(text)) return std::nullopt;
    if (order_ == SortOrder::Alphabetical) return bytesOf(LineAsItIs{text}, 0);
    const PointsOrderLine hit(text);
    if (!hit.rearrangesLine()) return std::nullopt;
    return bytesOf(hit, 0);
  }

  // 8 bytes of the key of a line that can be read from it, `line`, from byte `from` on.
  std::uint64_t bytesOf(std::string_view line, std::size_t from) const {
    return order_ == SortOrder::Alphabetical ? bytesOf(LineAsItIs{line}, from) : bytesOf(PointsOrderLine(line), from);
  }
  // The same of the hit line `hit`, which reads as its line's own characters, as PointsOrderLine does.
  template <class HitLine>
  std::uint64_t bytesOf(const HitLine& hit, std::size_t from) const;

  const SpellLines& lines_;
  const SortOrder order_;
  const AsciiSortKeys* const ascii_;
  const std::size_t keyBytesInHead_;
  std::vector<std::uint64_t> pieceStarts_;  // where the text of each piece of lines starts
  std::vector<std::string> restsOfPieces_;
};

LineKeys::LineKeys(const SpellLines& lines, SortOrder order, const Collation& collation)
    : lines_(lines),
      order_(order),
      ascii_(collation.asciiSortKeys()),
      keyBytesInHead_(order == SortOrder::Points ? kHeadBytes - sizeof(std::uint16_t) : kHeadBytes),
      restsOfPieces_((lines.size() + kLinesPerPiece - 1) / kLinesPerPiece) {
  for (std::size_t piece = 0; piece < restsOfPieces_.size(); ++piece)
    pieceStarts_.push_back(lines.offset(piece * kLinesPerPiece));
}

template <class HitLine>
std::uint64_t LineKeys::bytesOf(const HitLine& hit, std::size_t from) const {
  const std::string_view line = hit.line();
  std::uint64_t bytes = 0;
  if (const std::size_t run = hit.inLine(from, kHeadBytes); run != std::string_view::npos) {
    // The bytes' characters lie one after another in the line.
    for (std::size_t k = 0; k < kHeadBytes; ++k) bytes = bytes << 8 | ascii_->oneByteWeight(line[run + k]);
    return bytes;
  }
  const std::size_t size = line.size();
  const std::size_t tailSize = AsciiSortKeys::tailSize(size);
  for (std::size_t at = from; at < from + kHeadBytes; ++at) {
    unsigned byte = 0;
    if (at < size) {
      byte = ascii_->oneByteWeight(hit.at(at));
    } else if (at - size < tailSize) {
      byte = static_cast<unsigned char>(AsciiSortKeys::tailByte(size, at - size));
    }
    bytes = bytes << 8 | byte;
  }
  return bytes;
}

void LineKeys::keyPiece(std::size_t piece, const SortedLines& sorted, std::size_t first, std::size_t end,
                        const Collation& collation, Looks& looks, KeyedLine* keyed) {
  std::string& rests = restsOfPieces_[piece];
  std::string scratch;
  std::string key;
  // A collator of the piece's own, copied from `collation` only for a line whose key is not read
  // from the line itself.
  std::optional<Collation> own;
  for (std::size_t k = first; k < end; ++k) {
    looks.count(kStepsPerLineKeyed);
    // Some lines, as those of a run of points values, lie apart in the loaded text.
    if (end - k > kFetchAhead) __builtin_prefetch(lines_.line(sorted.line(k + kFetchAhead)).data());
    const std::uint32_t line = sorted.line(k);
    const std::size_t i = line;
    const std::uint64_t group = order_ == SortOrder::Points ? pointsGroup(lines_, i) : 0;
    const std::string_view text = lines_.line(i);
    if (const std::optional<std::uint64_t> firstBytes = firstBytesFromLine(text)) {
      // The key's first bytes, shifted past the group's place in the head.
      const std::uint64_t head = *firstBytes >> (8 * (kHeadBytes - keyBytesInHead_));
      const auto place = static_cast<std::uint32_t>(lines_.offset(i) - pieceStarts_[piece]);
      keyed[k] = {(order_ == SortOrder::Points ? group << (8 * keyBytesInHead_) : 0) | head,
                  kFromLine | place << kPlaceShift | static_cast<std::uint32_t>(text.size()), line};
      continue;
    }
    key.clear();
    if (!own) own.emplace(collation);
    own->appendSortKey(hitLine(lines_, line, order_, scratch), lines_.encoding(), key);
    std::uint64_t head = group;
    for (std::size_t k = 0; k < keyBytesInHead_; ++k) {
      head = head << 8 | (k < key.size() ? static_cast<unsigned char>(key[k]) : 0u);
    }
    // The lines of a piece are cut to 255 characters: their keys take far less than 2 GiB.
    keyed[k] = {head, static_cast<std::uint32_t>(rests.size()), line};
    // The rests grow by a share of what they hold at a time, not by doubling.
    const std::size_t inHead = std::min(key.size(), keyBytesInHead_);
    if (const std::size_t restBytes = key.size() - inHead + 1; rests.capacity() - rests.size() < restBytes)
      rests.reserve(rests.size() + std::max(rests.size() / kRestBytesPerSpareByte, kLeastRestGrowth) + restBytes);
    rests.append(key, inHead).push_back('\0');
  }
}

// Keyed lines whose keys are the same before byte `byte` of their heads, which were read `level`
// heads into the keys: level 0 is the head keying wrote, level n the n-th 8 bytes past it.
struct Stretch {
  KeyedLine* first;
  KeyedLine* last;
  std::size_t level;
  std::size_t byte;

  std::size_t size() const { return static_cast<std::size_t>(last - first); }
};

// Sorts the keyed lines of a stretch by their heads, then by line number, and hands each run of
// lines whose heads are the same and whose keys run on past them, with their next heads read, to
// `take`.
template <class Take>
void sortFew(const Stretch& stretch, const LineKeys& keys, Looks& looks, const Take& take) {
  std::sort(stretch.first, stretch.last, [](const KeyedLine& a, const KeyedLine& b) {
    return a.head != b.head ? a.head < b.head : a.line < b.line;
  });
  looks.count(stretch.size() * 4);
  const std::size_t restRead = stretch.level * kHeadBytes;
  std::array<Stretch, kFewLines / 2> ties;
  std::size_t tieCount = 0;
  for (KeyedLine* first = stretch.first; first != stretch.last;) {
    KeyedLine* last = first + 1;
    while (last != stretch.last && last->head == first->head) ++last;
    if (last - first > 1 && runsOnPastHead(first->head)) ties[tieCount++] = {first, last, stretch.level + 1, 0};
    first = last;
  }
  // All that the next heads are read from is fetched at once, rather than line after line.
  const auto forEachTied = [&](const auto& visit) {
    for (std::size_t t = 0; t < tieCount; ++t) std::for_each(ties[t].first, ties[t].last, visit);
  };
  forEachTied([&](const KeyedLine& keyed) { keys.fetch(keyed, restRead); });
  forEachTied([&](KeyedLine& keyed) { keyed.head = keys.window(keyed, restRead); });
  for (std::size_t t = 0; t < tieCount; ++t) take(ties[t]);
}

// How many lines of a stretch have each value of byte `stretch.byte` of their heads, each count
// one place on from its byte.
using ByteCounts = std::array<std::size_t, 257>;

// The counts of a stretch's bytes; ORs into `differing` the bits in which heads differ from the
// first.
ByteCounts countBytes(const Stretch& stretch, std::uint64_t& differing) {
  ByteCounts counts{};
  for (const KeyedLine* keyed = stretch.first; keyed != stretch.last; ++keyed) {
    differing |= keyed->head ^ stretch.first->head;
    ++counts[byteOfHead(keyed->head, stretch.byte) + 1];
  }
  return counts;
}

// Moves the keyed lines of a stretch into the order of byte `stretch.byte` of their heads, which
// is not the same in all and whose values they have `counts` of, and hands each run of lines with
// the same byte, as the stretch one byte on, to `take`.
template <class Take>
void partitionByByte(const Stretch& stretch, const ByteCounts& counts, Looks& looks, const Take& take) {
  ByteCounts starts = counts;
  for (std::size_t b = 0; b < 256; ++b) starts[b + 1] += starts[b];
  // Each line is moved straight to the next free place of its byte's run, and the line found there
  // on to its own, until a line of the run being filled turns up.
  std::array<std::size_t, 256> next;
  std::copy(starts.begin(), starts.end() - 1, next.begin());
  std::size_t moved = 0;
  for (std::size_t b = 0; b < 256; ++b) {
    while (next[b] < starts[b + 1]) {
      KeyedLine moving = stretch.first[next[b]];
      for (unsigned own = byteOfHead(moving.head, stretch.byte); own != b;
           own = byteOfHead(moving.head, stretch.byte)) {
        std::swap(moving, stretch.first[next[own]++]);
        if (++moved % kStepsBetweenLooks == 0) looks.count(kStepsBetweenLooks);
      }
      stretch.first[next[b]++] = moving;
    }
  }
  for (std::size_t b = 0; b < 256; ++b) {
    if (starts[b + 1] > starts[b])
      take(Stretch{stretch.first + starts[b], stretch.first + starts[b + 1], stretch.level, stretch.byte + 1});
  }
}

// One step of sorting a stretch by the bytes of its keys: the lines are partitioned by the first
// byte of their heads that is not the same in all; where all their heads are the same, lines whose
// keys have ended are put in line order and the others read their next heads. What is left to
// sort goes to `take`.
template <class Take>
void sortStep(Stretch stretch, const LineKeys& keys, Looks& looks, const Take& take) {
  if (stretch.byte < kHeadBytes) {
    // The bytes are counted at the first byte not known to be the same, which the lines most
    // often differ at, while their heads are compared; elsewhere they are counted again.
    std::uint64_t differing = 0;
    ByteCounts counts = countBytes(stretch, differing);
    looks.count(stretch.size());
    if (differing != 0) {
      if (const std::size_t differsAt = static_cast<std::size_t>(std::countl_zero(differing)) / 8;
          differsAt != stretch.byte) {
        stretch.byte = differsAt;
        counts = countBytes(stretch, differing);
        looks.count(stretch.size());
      }
      partitionByByte(stretch, counts, looks, take);
      return;
    }
  }
  if (!runsOnPastHead(stretch.first->head)) {
    std::sort(stretch.first, stretch.last, [](const KeyedLine& a, const KeyedLine& b) { return a.line < b.line; });
    looks.count(stretch.size() * 4);
    return;
  }
  const std::size_t restRead = stretch.level * kHeadBytes;
  for (KeyedLine* keyed = stretch.first; keyed != stretch.last; ++keyed) {
    if (stretch.last - keyed > static_cast<std::ptrdiff_t>(kFetchAhead)) keys.fetch(keyed[kFetchAhead], restRead);
    keyed->head = keys.window(*keyed, restRead);
  }
  looks.count(stretch.size());
  take(Stretch{stretch.first, stretch.last, stretch.level + 1, 0});
}

// Sorts a stretch wholly, a step at a time, the stretches still to sort kept on the stack `left`,
// which is empty before and after.
void sortStretch(const Stretch& whole, const LineKeys& keys, Looks& looks, std::vector<Stretch>& left) {
  left.push_back(whole);
  while (!left.empty()) {
    const Stretch stretch = left.back();
    left.pop_back();
    if (stretch.size() <= kFewLines) {
      sortFew(stretch, keys, looks, [&](const Stretch& rest) { left.push_back(rest); });
    } else {
      sortStep(stretch, keys, looks, [&](const Stretch& rest) { left.push_back(rest); });
    }
  }
}

// The line numbers of `count` keyed lines, in their order. They are gathered into the keyed lines'
// own first bytes, each written where keyed lines already read lay, and the pages of keyed lines
// past them handed back before they are copied out: so the order costs no memory beyond what the
// keyed lines took.
std::vector<std::uint32_t> lineNumbersOf(KeyedLine* keyed, std::size_t count) {
  auto* const bytes = reinterpret_cast<unsigned char*>(keyed);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t line = keyed[i].line;
    std::memcpy(bytes + i * sizeof line, &line, sizeof line);
  }
  const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto gathered = reinterpret_cast<std::uintptr_t>(bytes + count * sizeof(std::uint32_t));
  const auto end = reinterpret_cast<std::uintptr_t>(bytes + count * sizeof(KeyedLine));
  const std::uintptr_t firstPage = (gathered + pageSize - 1) / pageSize * pageSize;
  const std::uintptr_t endPage = end / pageSize * pageSize;
  if (firstPage < endPage) ::madvise(reinterpret_cast<void*>(firstPage), endPage - firstPage, MADV_DONTNEED);
  const auto* const lines = reinterpret_cast<const std::uint32_t*>(bytes);
  return {lines, lines + count};
}

// Splits all keyed lines into stretches of at most `most` lines, or whose lines' keys are all
// alike: a step of sorting at a time for every stretch larger than that, those of a step taken
// over the workers. Together the stretches hold every line.
std::vector<Stretch> splitIntoStretches(KeyedLine* first, KeyedLine* last, std::size_t most, const LineKeys& keys,
                                        WorkerPool& workers, const Abandonment& abandoned, std::atomic<bool>& stopped) {
  std::vector<Stretch> done;
  std::vector<Stretch> left{{first, last, 0, 0}};
  while (!left.empty()) {
    std::vector<Stretch> large;
    for (const Stretch& stretch : left) (stretch.size() <= most ? done : large).push_back(stretch);
    std::vector<std::vector<Stretch>> parts(large.size());
    workers.run(large.size(), [&](std::size_t s) {
      Looks looks(abandoned, SortStage::Splitting, stopped);
      parts[s].reserve(kMostParts);
      sortStep(large[s], keys, looks, [&](const Stretch& part) { parts[s].push_back(part); });
    });
    left.clear();
    for (std::size_t s = 0; s < large.size(); ++s) {
      // A step that leaves nothing to sort has sorted its stretch: its lines' keys are all alike.
      if (parts[s].empty()) done.push_back(large[s]);
      left.insert(left.end(), parts[s].begin(), parts[s].end());
    }
  }
  return done;
}

}  // namespace

// The lines are keyed in pieces over the workers, each piece with a collator of its own; then
// sorted by the bytes of their keys, most significant first: split into stretches by their first
// bytes, and the stretches sorted over the workers, largest first.
namespace {

// Keys the lines `sortedLines` into `keyed`, room for as many, and sorts them there.
void sortKeyed(const SpellLines& lines, const SortedLines& sortedLines, SortOrder order, const Collation& collation,
               WorkerPool& workers, const Abandonment& abandoned, KeyedLine* keyed) {
  const std::size_t count = sortedLines.size();
  LineKeys keys(lines, order, collation);
  std::atomic<bool> stopped{false};
  workers.run(keys.pieces(), [&](std::size_t piece) {
    const std::size_t first = sortedLines.placeOf(piece * kLinesPerPiece);
    const std::size_t end = sortedLines.placeOf((piece + 1) * kLinesPerPiece);
    if (first == end) return;
    Looks looks(abandoned, SortStage::Keying, stopped);
    keys.keyPiece(piece, sortedLines, first, end, collation, looks, keyed);
  });

  const std::vector<Stretch> stretches =
      splitIntoStretches(keyed, keyed + count, std::max(kFewLines, count / (workers.threads() * kStretchesPerWorker)),
                         keys, workers, abandoned, stopped);
  std::vector<std::size_t> largestFirst(stretches.size());
  for (std::size_t s = 0; s < stretches.size(); ++s) largestFirst[s] = s;
  std::sort(largestFirst.begin(), largestFirst.end(),
            [&](std::size_t a, std::size_t b) { return stretches[a].size() > stretches[b].size(); });
  // The stretches are dealt out, largest first, to a few tasks a worker, each with a stack of its own.
  const std::size_t tasks = std::min(stretches.size(), workers.threads() * kStretchesPerWorker);
  workers.run(tasks, [&](std::size_t task) {
    Looks looks(abandoned, SortStage::Sorting, stopped);
    std::vector<Stretch> left;
    left.reserve(kMostParts);
    for (std::size_t s = task; s < stretches.size(); s += tasks) {
      const Stretch& stretch = stretches[largestFirst[s]];
      sortStretch(stretch, keys, looks, left);
    }
  });
}

std::vector<std::uint32_t> sortLines(const SpellLines& lines, const SortedLines& sortedLines, SortOrder order,
                                     const Collation& collation, WorkerPool& workers, const Abandonment& abandoned) {
  const auto keyed = std::make_unique_for_overwrite<KeyedLine[]>(sortedLines.size());
  sortKeyed(lines, sortedLines, order, collation, workers, abandoned, keyed.get());
  return lineNumbersOf(keyed.get(), sortedLines.size());
}

constexpr std::size_t kPointsGroups = std::size_t{1} << 16;
// By default, a list of more lines than this is keyed in this many parts in points order.
constexpr std::size_t kMostLinesKeyedAtOnce = std::size_t{1} << 21;
constexpr std::size_t kPointsParts = 4;

// Every line in points order, keyed in parts: the lines are parted by their points values, each
// part the lines of a run of values, in file order, a part for each `1 / parts` of the lines that
// the values before a run leave (a value of more lines spans the parts it fills); then each part
// is keyed and sorted on its own, in room for the largest part, and written in its place among
// the others, which its values give. The places of the lines, parted, are where the order is
// written. So no large block is freed and taken again while the order is worked out, which would
// leave the C library keeping room that returnFreedMemory cannot hand back.
std::vector<std::uint32_t> sortByPointsInParts(const SpellLines& lines, const Collation& collation, WorkerPool& workers,
                                               const Abandonment& abandoned, std::size_t parts) {
  const std::size_t count = lines.size();
  const std::size_t tasks = workers.threads();
  const std::size_t linesPerTask = (count + tasks - 1) / tasks;
  std::atomic<bool> stopped{false};
  const auto forEachLineOfTask = [&](std::size_t task, const auto& visit) {
    Looks looks(abandoned, SortStage::Keying, stopped);
    for (std::size_t i = task * linesPerTask, end = std::min(count, i + linesPerTask); i < end; ++i) {
      looks.count(1);
      visit(i);
    }
  };
  // How many lines of each task's share of them have each value.
  std::vector<std::vector<std::uint32_t>> groupCounts(tasks);
  workers.run(tasks, [&](std::size_t task) {
    groupCounts[task].assign(kPointsGroups, 0);
    forEachLineOfTask(task, [&](std::size_t i) { ++groupCounts[task][pointsGroup(lines, i)]; });
  });
  std::vector<std::uint32_t> partOf(kPointsGroups);
  std::vector<std::size_t> partSizes(parts);
  for (std::size_t group = 0, before = 0; group < kPointsGroups; ++group) {
    std::size_t inGroup = 0;
    for (const std::vector<std::uint32_t>& counts : groupCounts) inGroup += counts[group];
    // The values past the last line's have no lines: they go with the last part.
    partOf[group] = static_cast<std::uint32_t>(std::min(before * parts / count, parts - 1));
    partSizes[partOf[group]] += inGroup;
    before += inGroup;
  }
  if (std::count(partSizes.begin(), partSizes.end(), 0) + 1 >= static_cast<std::ptrdiff_t>(parts))
    return sortLines(lines, SortedLines(count, nullptr), SortOrder::Points, collation, workers, abandoned);

  // Where each task writes its next line of each part: its lines follow those of the tasks before.
  std::vector<std::vector<std::size_t>> next(tasks, std::vector<std::size_t>(parts));
  for (std::size_t task = 0; task < tasks; ++task) {
    for (std::size_t group = 0; group < kPointsGroups; ++group) next[task][partOf[group]] += groupCounts[task][group];
  }
  groupCounts = {};
  for (std::size_t part = 0, place = 0; part < parts; ++part) {
    for (std::vector<std::size_t>& taskNext : next) place += std::exchange(taskNext[part], place);
  }
  std::vector<std::uint32_t> order(count);
  workers.run(tasks, [&](std::size_t task) {
    forEachLineOfTask(task, [&](std::size_t i) {
      order[next[task][partOf[pointsGroup(lines, i)]]++] = static_cast<std::uint32_t>(i);
    });
  });
  const auto keyed = std::make_unique_for_overwrite<KeyedLine[]>(*std::max_element(partSizes.begin(), partSizes.end()));
  for (std::size_t part = 0, start = 0; part < parts; start += partSizes[part++]) {
    if (partSizes[part] == 0) continue;
    const std::span<std::uint32_t> partLines(order.data() + start, partSizes[part]);
    const std::span<const std::uint32_t> some = partLines;
    sortKeyed(lines, SortedLines(count, &some), SortOrder::Points, collation, workers, abandoned, keyed.get());
    std::transform(keyed.get(), keyed.get() + partLines.size(), partLines.begin(),
                   [](const KeyedLine& keyedLine) { return keyedLine.line; });
  }
  return order;
}

}  // namespace

std::vector<std::uint32_t> sortLines(const SpellLines& lines, SortOrder order, const Collation& collation,
                                     std::size_t threads, const Abandonment& abandoned) {
  return sortLines(lines, order, collation, threads, abandoned,
                   lines.size() > kMostLinesKeyedAtOnce ? kPointsParts : 1);
}

std::vector<std::uint32_t> sortLines(const SpellLines& lines, SortOrder order, const Collation& collation,
                                     std::size_t threads, const Abandonment& abandoned, std::size_t pointsParts) {
  WorkerPool workers(std::max<std::size_t>(1, threads), "sort");
  if (order == SortOrder::Points && pointsParts > 1 && lines.size() > 1)
    return sortByPointsInParts(lines, collation, workers, abandoned, std::min(pointsParts, lines.size()));
  return sortLines(lines, SortedLines(lines.size(), nullptr), order, collation, workers, abandoned);
}

std::vector<std::uint32_t> sortSomeLines(const SpellLines& lines, std::span<const std::uint32_t> some, SortOrder order,
                                         const Collation& collation, WorkerPool& workers) {
  const Abandonment never = [](SortStage) { return false; };
  return sortLines(lines, SortedLines(lines.size(), &some), order, collation, workers, never);
}

namespace {

// How many times the lines asked for an end of an order may grow, where lines begin alike, before
// it is not worth sorting on its own.
constexpr std::size_t kEndLinesPerAskedMost = 16;

// The keyed lines with the lowest heads, or with the highest, of those it is handed: every one
// whose head is at most (or at least) the `atLeast`-th lowest (highest) head handed, so that where
// it holds that many, no line not kept sorts before (after) one kept. The ends kept by several
// workers share the lowest (highest) of their bounds: a head past it is past at least `atLeast`
// lines' heads that one of them keeps, so that none of them need keep it either.
class EndOfHeads {
 public:
  EndOfHeads(bool lowest, std::size_t atLeast, std::atomic<std::uint64_t>& sharedBound)
      : lowest_(lowest), atLeast_(atLeast), sharedBound_(sharedBound) {}

  static std::uint64_t noBound(bool lowest) { return lowest ? ~std::uint64_t{0} : 0; }

  // Whether a line of this head is to be handed: only one within the bounds so far is.
  bool wants(std::uint64_t head) const {
    const std::uint64_t shared = sharedBound_.load(std::memory_order_relaxed);
    return lowest_ ? head <= std::min(bound_, shared) : head >= std::max(bound_, shared);
  }
  void add(const KeyedLine& keyed) {
    kept_.push_back(keyed);
    if (kept_.size() >= narrowAt_) narrow();
  }
  // Keeps only the lines within the bound of the `atLeast`-th head kept, ties and all.
  void narrow() {
    if (kept_.size() >= atLeast_) {
      const auto nth = kept_.begin() + static_cast<std::ptrdiff_t>(atLeast_ - 1);
      std::nth_element(kept_.begin(), nth, kept_.end(), [&](const KeyedLine& a, const KeyedLine& b) {
        return lowest_ ? a.head < b.head : a.head > b.head;
      });
      bound_ = nth->head;
      for (std::uint64_t shared = sharedBound_.load(); lowest_ ? bound_ < shared : bound_ > shared;) {
        if (sharedBound_.compare_exchange_weak(shared, bound_)) break;
      }
    }
    std::erase_if(kept_, [&](const KeyedLine& keyed) { return !wants(keyed.head); });
    narrowAt_ = std::max(2 * atLeast_, 2 * kept_.size());
  }
  // Whether lines that begin alike have made it keep many more lines than asked for.
  bool tooMany() const { return kept_.size() > kEndLinesPerAskedMost * atLeast_; }
  bool holdsAsMany() const { return kept_.size() >= atLeast_; }
  std::uint64_t bound() const { return bound_; }
  std::vector<KeyedLine>& kept() { return kept_; }

 private:
  bool lowest_;
  std::size_t atLeast_;
  std::atomic<std::uint64_t>& sharedBound_;
  std::size_t narrowAt_ = 2 * atLeast_;
  std::uint64_t bound_ = noBound(lowest_);
  std::vector<KeyedLine> kept_;
};

// The lines of the keyed lines kept, sorted on their own on the calling thread: a few thousand
// lines take less time to sort than the steps of the work take to hand over to other threads, and
// on a busy machine to wait for them.
std::vector<std::uint32_t> sortKept(const SpellLines& lines, std::vector<KeyedLine>& kept, SortOrder order,
                                    const Collation& collation) {
  std::vector<std::uint32_t> some(kept.size());
  std::transform(kept.begin(), kept.end(), some.begin(), [](const KeyedLine& keyed) { return keyed.line; });
  std::sort(some.begin(), some.end());
  WorkerPool alone(1, "sort");
  return sortSomeLines(lines, some, order, collation, alone);
}

}  // namespace

// Each worker keys the flagged lines of its pieces of lines and keeps, at each end, those whose
// heads are within the bound of the heads it kept so far; then the workers' ends are narrowed
// together, and the lines of each sorted. A line whose head is below (above) another's comes before
// (after) it in the order, so no line left out of an end sorts within it. A line whose head, as far
// as its group or its first characters tell it, lies outside both bounds is not keyed at all.
std::optional<EndsOfOrder> sortEndsOfFlagged(const SpellLines& lines, std::span<const std::uint64_t> flags,
                                             SortOrder order, const Collation& collation, WorkerPool& workers,
                                             std::size_t atLeast) {
  LineKeys keys(lines, order, collation);
  const std::size_t pieces = keys.pieces();
  const std::size_t parts =
      std::clamp<std::size_t>(workers.threads() * kStretchesPerWorker, 1, std::max<std::size_t>(pieces, 1));
  std::atomic<std::uint64_t> lowestBound{EndOfHeads::noBound(true)};
  std::atomic<std::uint64_t> highestBound{EndOfHeads::noBound(false)};
  std::vector<EndOfHeads> lowest(parts, EndOfHeads(true, atLeast, lowestBound));
  std::vector<EndOfHeads> highest(parts, EndOfHeads(false, atLeast, highestBound));
  const Abandonment never = [](SortStage) { return false; };
  std::atomic<bool> stopped{false};
  std::atomic<bool> tooMany{false};
  constexpr std::size_t kWordsPerPiece = kLinesPerPiece / 64;
  workers.run(parts, [&](std::size_t part) {
    Looks looks(never, SortStage::Keying, stopped);
    EndOfHeads& low = lowest[part];
    EndOfHeads& high = highest[part];
    std::vector<std::uint32_t> flagged;
    flagged.reserve(kLinesPerPiece);
    const auto keyed = std::make_unique_for_overwrite<KeyedLine[]>(kLinesPerPiece);
    const auto outsideBoth = [&](const LineKeys::HeadStart& start) {
      if (start.count == 0) return false;
      const std::uint64_t unknown =
          start.count == kHeadBytes ? 0 : (std::uint64_t{1} << (8 * (kHeadBytes - start.count))) - 1;
      return !low.wants(start.bytes) && !high.wants(start.bytes | unknown);
    };
    for (std::size_t piece = pieces * part / parts; piece < pieces * (part + 1) / parts; ++piece) {
      if (tooMany.load(std::memory_order_relaxed)) return;
      flagged.clear();
      forEachFlagged(flags, piece * kWordsPerPiece, std::min(flags.size(), (piece + 1) * kWordsPerPiece),
                     [&](std::uint32_t line) {
                       if (!outsideBoth(keys.headStartOf(line))) flagged.push_back(line);
                     });
      if (flagged.empty()) continue;
      const std::span<const std::uint32_t> some(flagged);
      keys.keyPiece(piece, SortedLines(lines.size(), &some), 0, flagged.size(), collation, looks, keyed.get());
      keys.forgetRests(piece);
      for (std::size_t k = 0; k < flagged.size(); ++k) {
        if (low.wants(keyed[k].head)) low.add(keyed[k]);
        if (high.wants(keyed[k].head)) high.add(keyed[k]);
      }
      if (low.tooMany() || high.tooMany()) tooMany = true;
    }
  });
  if (tooMany) return std::nullopt;

  EndOfHeads low(true, atLeast, lowestBound);
  EndOfHeads high(false, atLeast, highestBound);
  for (std::size_t part = 0; part < parts; ++part) {
    low.kept().insert(low.kept().end(), lowest[part].kept().begin(), lowest[part].kept().end());
    high.kept().insert(high.kept().end(), highest[part].kept().begin(), highest[part].kept().end());
  }
  low.narrow();
  high.narrow();
  // Ends that meet or overlap are no ends: the lines are few, or nearly all begin alike.
  if (!low.holdsAsMany() || !high.holdsAsMany() || low.bound() >= high.bound() || low.tooMany() || high.tooMany())
    return std::nullopt;
  return EndsOfOrder{sortKept(lines, low.kept(), order, collation), sortKept(lines, high.kept(), order, collation)};
}

}  // namespace quorvane
