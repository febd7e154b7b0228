#include "quorvane/line_orders.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <queue>
#include <string>
#include <system_error>

#include "quorvane/hit_lines.h"
#include "quorvane/memory_room.h"
#include "quorvane/worker_pool.h"

namespace quorvane {
namespace {

// The lines are keyed in pieces of this many lines, taken by whichever worker is free.
constexpr unsigned kLinesPerPieceShift = 14;
constexpr std::size_t kLinesPerPiece = std::size_t{1} << kLinesPerPieceShift;
// How many lines a worker keys or merges, and how many comparisons it sorts with, between two looks
// at whether its work was abandoned.
constexpr std::size_t kLinesBetweenChecks = 4096;
constexpr std::size_t kComparisonsBetweenChecks = 16384;
constexpr std::size_t kHeadBytes = sizeof(std::uint64_t);
// What the rest of a plain text line's key, with its end, takes beyond the line's own bytes.
constexpr std::size_t kRestBytesBeyondLine = 4;
// How many lines ahead of a pass over keyed lines the rests of their keys are fetched.
constexpr std::size_t kFetchAhead = 8;

// A line's place in an order while the lines are sorted. `head` holds the first bytes of the
// line's sort key, most significant first and zero past the key's end, behind its group (the
// points value) in points order. The rest of the key follows in its piece's keys from `rest`
// on, ended by a zero byte, which no sort key holds.
struct KeyedLine {
  std::uint64_t head;
  std::uint32_t rest;
  std::uint32_t line;
};

// The rests of the keys, one text a piece of lines.
class KeyRests {
 public:
  explicit KeyRests(std::size_t lineCount) : ofPieces_((lineCount + kLinesPerPiece - 1) / kLinesPerPiece) {}

  std::size_t pieces() const { return ofPieces_.size(); }
  std::string& ofPiece(std::size_t piece) { return ofPieces_[piece]; }
  const char* of(const KeyedLine& keyed) const {
    return ofPieces_[keyed.line >> kLinesPerPieceShift].data() + keyed.rest;
  }
  void fetch(const KeyedLine& keyed) const { __builtin_prefetch(of(keyed)); }

 private:
  std::vector<std::string> ofPieces_;
};

// A key shorter than the head leaves its last byte zero.
bool runsOnPastHead(std::uint64_t head) { return (head & 0xFF) != 0; }

// The first kHeadBytes of the zero-ended key bytes at `bytes`, as a head.
std::uint64_t headAt(const char* bytes) {
  std::uint64_t head = 0;
  bool ended = false;
  for (std::size_t k = 0; k < kHeadBytes; ++k) {
    ended = ended || bytes[k] == 0;
    head = head << 8 | (ended ? 0u : static_cast<unsigned char>(bytes[k]));
  }
  return head;
}

// An object rather than a function, so that the sorts call it inline.
constexpr auto byHeadThenLine = [](const KeyedLine& a, const KeyedLine& b) {
  return a.head != b.head ? a.head < b.head : a.line < b.line;
};

// Orders keyed lines by their whole keys, then by line number.
class ByKeyThenLine {
 public:
  explicit ByKeyThenLine(const KeyRests& rests) : rests_(rests) {}

  bool operator()(const KeyedLine& a, const KeyedLine& b) const {
    if (a.head != b.head) return a.head < b.head;
    if (runsOnPastHead(a.head)) {
      if (const int byRest = std::strcmp(rests_.of(a), rests_.of(b)); byRest != 0) return byRest < 0;
    }
    return a.line < b.line;
  }

 private:
  const KeyRests& rests_;
};

// Keys lines [first, end) into `keyed`, their first line at keyed[first]: the group and the
// first bytes of each key go into its head, the rest into `rests`.
void keyPiece(const SpellLines& lines, SortOrder order, const Collation& collation, std::size_t first, std::size_t end,
              const Abandonment& abandoned, KeyedLine* keyed, std::string& rests) {
  const std::size_t groupBytes = order == SortOrder::Points ? sizeof(std::uint16_t) : 0;
  const std::size_t keyBytesInHead = kHeadBytes - groupBytes;
  const auto textOffset = [&](std::size_t i) { return i < lines.size() ? lines.offset(i) : lines.text().size(); };
  // The key of a line of plain text (letters, digits, spaces, commas) is the line and 9 bytes more,
  // 6 or 8 of which go into its head, so its rest with its end takes the line and 4 bytes at most.
  // Accented letters and some symbols make longer keys: then the rests grow by an eighth at a
  // time, not by doubling.
  rests.reserve(textOffset(end) - textOffset(first) + kRestBytesBeyondLine * (end - first));
  std::string scratch;
  std::string key;
  for (std::size_t i = first; i < end; ++i) {
    if ((i - first) % kLinesBetweenChecks == 0 && abandoned(SortStage::Keying)) throw OrderAbandoned();
    const auto line = static_cast<std::uint32_t>(i);
    key.clear();
    collation.appendSortKey(hitLine(lines, line, order, scratch), lines.encoding(), key);
    // The group's sign bit flipped, so that groups compare as unsigned numbers do.
    std::uint64_t head = groupBytes > 0 ? static_cast<std::uint16_t>(lines.pointsValue(i)) ^ 0x8000u : 0;
    for (std::size_t k = 0; k < keyBytesInHead; ++k) {
      head = head << 8 | (k < key.size() ? static_cast<unsigned char>(key[k]) : 0u);
    }
    // The lines of a piece are cut to 255 characters: their keys take far less than 4 GiB.
    keyed[i] = {head, static_cast<std::uint32_t>(rests.size()), line};
    const std::size_t inHead = std::min(key.size(), keyBytesInHead);
    if (const std::size_t restBytes = key.size() - inHead + 1; rests.capacity() - rests.size() < restBytes)
      rests.reserve(rests.size() + rests.size() / 8 + restBytes);
    rests.append(key, inHead).push_back('\0');
  }
}

// Calls `visit(first, last)` for every stretch of two or more keyed lines in [first, last),
// sorted by head, whose heads are the same and whose keys run on past them.
template <class Visit>
void forEachTie(KeyedLine* first, KeyedLine* last, const Visit& visit) {
  while (first != last) {
    KeyedLine* end = first + 1;
    while (end != last && end->head == first->head) ++end;
    if (end - first > 1 && runsOnPastHead(first->head)) visit(first, end);
    first = end;
  }
}

// Sorts keyed lines by their whole keys, then by line number: by head, then each stretch of
// lines whose heads are the same by the next bytes of their keys in their heads, and so on until
// the keys differ or end. Every head is as it was when it returns.
void sortSlice(KeyedLine* first, KeyedLine* last, const KeyRests& rests, const Abandonment& abandoned) {
  std::size_t comparisons = 0;
  const auto before = [&](const KeyedLine& a, const KeyedLine& b) {
    if (++comparisons % kComparisonsBetweenChecks == 0 && abandoned(SortStage::Sorting)) throw OrderAbandoned();
    return byHeadThenLine(a, b);
  };
  std::sort(first, last, before);
  struct Tie {
    KeyedLine* first;
    KeyedLine* last;
    std::size_t depth;  // how far into the rests the heads are to be read
  };
  std::vector<Tie> ties;
  forEachTie(first, last, [&](KeyedLine* tiedFirst, KeyedLine* tiedLast) {
    const std::uint64_t head = tiedFirst->head;
    ties.push_back({tiedFirst, tiedLast, 0});
    while (!ties.empty()) {
      const Tie tie = ties.back();
      ties.pop_back();
      for (KeyedLine* keyed = tie.first; keyed != tie.last; ++keyed) {
        if (tie.last - keyed > static_cast<std::ptrdiff_t>(kFetchAhead)) rests.fetch(keyed[kFetchAhead]);
        keyed->head = headAt(rests.of(*keyed) + tie.depth);
      }
      std::sort(tie.first, tie.last, before);
      forEachTie(tie.first, tie.last, [&](KeyedLine* from, KeyedLine* to) {
        ties.push_back({from, to, tie.depth + kHeadBytes});
      });
    }
    for (KeyedLine* keyed = tiedFirst; keyed != tiedLast; ++keyed) keyed->head = head;
  });
}

// A sorted stretch of keyed lines.
struct Run {
  const KeyedLine* first;
  const KeyedLine* last;
};

// The lines of every run that come before `bound`: where each run's share of the merged lines
// ends.
std::vector<std::size_t> endsBefore(const std::vector<Run>& runs, const KeyedLine& bound, const ByKeyThenLine& before) {
  std::vector<std::size_t> ends;
  for (const Run& run : runs) {
    ends.push_back(static_cast<std::size_t>(std::lower_bound(run.first, run.last, bound, before) - run.first));
  }
  return ends;
}

// Bounds that cut the merged lines into `parts` stretches of about the same length, taken from
// a sorted sample of every run.
std::vector<KeyedLine> partBounds(const std::vector<Run>& runs, std::size_t parts, const ByKeyThenLine& before) {
  constexpr std::size_t kSamplesPerPart = 64;
  std::vector<KeyedLine> sample;
  for (const Run& run : runs) {
    const auto size = static_cast<std::size_t>(run.last - run.first);
    const std::size_t samples = std::min(size, parts * kSamplesPerPart);
    for (std::size_t i = 0; i < samples; ++i) sample.push_back(run.first[size * i / samples]);
  }
  std::sort(sample.begin(), sample.end(), before);
  std::vector<KeyedLine> bounds;
  for (std::size_t part = 1; part < parts && !sample.empty(); ++part)
    bounds.push_back(sample[sample.size() * part / parts]);
  return bounds;
}

// Merges the sorted runs into line numbers: the merged lines are cut into one stretch a run, and
// the stretches are merged from the runs' shares of them over the workers.
std::vector<std::uint32_t> mergeRuns(const std::vector<Run>& runs, std::size_t count, const KeyRests& rests,
                                     WorkerPool& workers, const Abandonment& abandoned) {
  const ByKeyThenLine before(rests);
  std::vector<std::vector<std::size_t>> cuts{std::vector<std::size_t>(runs.size(), 0)};
  for (const KeyedLine& bound : partBounds(runs, runs.size(), before)) cuts.push_back(endsBefore(runs, bound, before));
  std::vector<std::size_t> allEnds;
  for (const Run& run : runs) allEnds.push_back(static_cast<std::size_t>(run.last - run.first));
  cuts.push_back(std::move(allEnds));

  std::vector<std::uint32_t> merged(count);
  workers.run(cuts.size() - 1, [&](std::size_t part) {
    const std::vector<std::size_t>& from = cuts[part];
    const std::vector<std::size_t>& to = cuts[part + 1];
    std::size_t out = 0;
    for (std::size_t r = 0; r < runs.size(); ++r) out += from[r];
    // The run whose next line comes first is on top.
    auto after = [&](const Run& a, const Run& b) { return before(*b.first, *a.first); };
    std::priority_queue<Run, std::vector<Run>, decltype(after)> next(after);
    for (std::size_t r = 0; r < runs.size(); ++r) {
      if (from[r] < to[r]) next.push({runs[r].first + from[r], runs[r].first + to[r]});
    }
    for (std::size_t taken = 0; !next.empty(); ++taken) {
      if (taken % kLinesBetweenChecks == 0 && abandoned(SortStage::Merging)) throw OrderAbandoned();
      Run left = next.top();
      next.pop();
      merged[out++] = left.first->line;
      if (left.last - left.first > static_cast<std::ptrdiff_t>(kFetchAhead)) rests.fetch(left.first[kFetchAhead]);
      if (++left.first != left.last) next.push(left);
    }
  });
  return merged;
}

std::size_t indexOf(SortOrder order) { return order == SortOrder::Alphabetical ? 0 : 1; }

}  // namespace

// The lines are keyed in pieces over the workers, each piece with a collator of its own; then
// cut into one slice a worker, each sorted by one of them, and the slices merged.
std::vector<std::uint32_t> sortLines(const SpellLines& lines, SortOrder order, const Collation& collation,
                                     std::size_t threads, const Abandonment& abandoned) {
  const std::size_t count = lines.size();
  const auto keyed = std::make_unique_for_overwrite<KeyedLine[]>(count);
  KeyRests rests(count);
  WorkerPool workers(std::max<std::size_t>(1, threads));
  workers.run(rests.pieces(), [&](std::size_t piece) {
    const Collation own(collation);
    const std::size_t first = piece * kLinesPerPiece;
    keyPiece(lines, order, own, first, std::min(count, first + kLinesPerPiece), abandoned, keyed.get(),
             rests.ofPiece(piece));
  });
  const std::size_t slices = std::max<std::size_t>(1, std::min(workers.threads(), count));
  const auto slice = [&](std::size_t s) { return keyed.get() + count * s / slices; };
  workers.run(slices, [&](std::size_t s) { sortSlice(slice(s), slice(s + 1), rests, abandoned); });
  std::vector<Run> runs;
  for (std::size_t s = 0; s < slices; ++s) runs.push_back({slice(s), slice(s + 1)});
  return mergeRuns(runs, count, rests, workers, abandoned);
}

LineOrders::LineOrders(const SpellLines& lines, const Collation& collation, unsigned threads) noexcept
    : lines_(lines),
      collation_(collation),
      threads_(threads),
      isAbandoned_([this](SortStage) { return abandoned_.load(std::memory_order_relaxed); }) {
  try {
    for (std::size_t i = 0; i < 2; ++i) orders_[i] = promised_[i].emplace().get_future().share();
    shareOneHeapUnderAddressSpaceLimit();
    try {
      worker_ = std::thread([this] { workOut(); });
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
    try {
      promised.set_value(sortLines(lines_, order, collation_, threads_, isAbandoned_));
    } catch (const OrderAbandoned&) {
      return;
    } catch (...) {
      promised.set_exception(std::current_exception());
    }
  }
  // What sorting took is freed by now, but the C library may keep it.
  returnFreedMemory();
}

const std::vector<std::uint32_t>& LineOrders::get(SortOrder order) {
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
