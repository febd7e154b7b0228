#include "quorvane/line_orders.h"

#include <algorithm>
#include <exception>
#include <queue>
#include <string>
#include <string_view>
#include <system_error>

#include "quorvane/hit_lines.h"
#include "quorvane/worker_pool.h"

namespace quorvane {
namespace {

constexpr std::size_t kTypicalKeyLength = 48;
constexpr std::size_t kPrefixBytes = 14;
// How many lines a worker keys between two looks at whether its work was abandoned.
constexpr std::size_t kLinesBetweenChecks = 4096;

// A line's place in an order. Its group (the points value in points order) and the first
// kPrefixBytes bytes of its sort key are held here, most significant first, so that most
// comparisons need not look further; then comes the rest of its key, then its line number.
struct KeyedLine {
  std::uint64_t prefix[2];
  std::size_t restStart;  // where the rest of the key starts in its slice's keys
  std::uint32_t line;
  std::uint16_t restLength;
  std::uint16_t slice;
};

using KeyedLines = std::vector<KeyedLine>;

class KeyedLineOrder {
 public:
  explicit KeyedLineOrder(const std::vector<std::string>& keysOfSlices) : keysOfSlices_(keysOfSlices) {}

  // A sort key holds no zero byte, so keys whose prefixes are the same are either both longer
  // than the prefix or the same key: their rests then decide.
  bool operator()(const KeyedLine& a, const KeyedLine& b) const {
    if (a.prefix[0] != b.prefix[0]) return a.prefix[0] < b.prefix[0];
    if (a.prefix[1] != b.prefix[1]) return a.prefix[1] < b.prefix[1];
    if (const int byRest = restOf(a).compare(restOf(b)); byRest != 0) return byRest < 0;
    return a.line < b.line;
  }

 private:
  std::string_view restOf(const KeyedLine& keyed) const {
    return std::string_view(keysOfSlices_[keyed.slice]).substr(keyed.restStart, keyed.restLength);
  }

  const std::vector<std::string>& keysOfSlices_;
};

// Keys lines [first, end) into `keys` and `keyed`, as slice number `slice`: the prefix of each
// key goes into its keyed line, the rest into `keys`.
void keySlice(const SpellLines& lines, SortOrder order, const Collation& collation, std::size_t first, std::size_t end,
              std::uint16_t slice, const std::atomic<bool>& abandoned, std::string& keys, KeyedLines& keyed) {
  keyed.reserve(end - first);
  keys.reserve((end - first) * (kTypicalKeyLength - kPrefixBytes));
  std::string scratch;
  for (std::size_t i = first; i < end; ++i) {
    if ((i - first) % kLinesBetweenChecks == 0 && abandoned.load(std::memory_order_relaxed)) throw OrderAbandoned();
    const auto line = static_cast<std::uint32_t>(i);
    const std::size_t start = keys.size();
    collation.appendSortKey(hitLine(lines, line, order, scratch), lines.encoding(), keys);
    const std::size_t length = keys.size() - start;
    // The group's sign bit flipped, so that groups compare as unsigned numbers do.
    const std::uint16_t group =
        order == SortOrder::Points ? static_cast<std::uint16_t>(lines.pointsValue(i)) ^ 0x8000u : 0;
    std::uint64_t prefix[2] = {group, 0};
    for (std::size_t k = 0; k < kPrefixBytes; ++k) {
      std::uint64_t& part = prefix[(k + 2) / 8];
      part = part << 8 | (k < length ? static_cast<unsigned char>(keys[start + k]) : 0u);
    }
    const std::size_t inPrefix = std::min(length, kPrefixBytes);
    keys.erase(start, inPrefix);
    keyed.push_back({{prefix[0], prefix[1]}, start, line, static_cast<std::uint16_t>(length - inPrefix), slice});
  }
}

// The lines of every run that come before `bound`: where each run's share of the merged lines
// ends.
std::vector<std::size_t> endsBefore(const std::vector<KeyedLines>& runs, const KeyedLine& bound,
                                    const KeyedLineOrder& before) {
  std::vector<std::size_t> ends;
  for (const KeyedLines& run : runs) {
    ends.push_back(static_cast<std::size_t>(std::lower_bound(run.begin(), run.end(), bound, before) - run.begin()));
  }
  return ends;
}

// Bounds that cut the merged lines into `parts` stretches of about the same length, taken from
// a sorted sample of every run.
std::vector<KeyedLine> partBounds(const std::vector<KeyedLines>& runs, std::size_t parts,
                                  const KeyedLineOrder& before) {
  constexpr std::size_t kSamplesPerPart = 64;
  std::vector<KeyedLine> sample;
  for (const KeyedLines& run : runs) {
    const std::size_t samples = std::min(run.size(), parts * kSamplesPerPart);
    for (std::size_t i = 0; i < samples; ++i) sample.push_back(run[run.size() * i / samples]);
  }
  std::sort(sample.begin(), sample.end(), before);
  std::vector<KeyedLine> bounds;
  for (std::size_t part = 1; part < parts && !sample.empty(); ++part)
    bounds.push_back(sample[sample.size() * part / parts]);
  return bounds;
}

// Merges the sorted runs into line numbers: the merged lines are cut into one stretch a run, and
// the stretches are merged from the runs' shares of them over the workers.
std::vector<std::uint32_t> mergeRuns(const std::vector<KeyedLines>& runs, std::size_t count,
                                     const KeyedLineOrder& before, WorkerPool& workers) {
  std::vector<std::vector<std::size_t>> cuts{std::vector<std::size_t>(runs.size(), 0)};
  for (const KeyedLine& bound : partBounds(runs, runs.size(), before)) cuts.push_back(endsBefore(runs, bound, before));
  std::vector<std::size_t> allEnds;
  for (const KeyedLines& run : runs) allEnds.push_back(run.size());
  cuts.push_back(std::move(allEnds));

  std::vector<std::uint32_t> merged(count);
  workers.run(cuts.size() - 1, [&](std::size_t part) {
    const std::vector<std::size_t>& from = cuts[part];
    const std::vector<std::size_t>& to = cuts[part + 1];
    std::size_t out = 0;
    for (std::size_t r = 0; r < runs.size(); ++r) out += from[r];
    // The run whose next line comes first is on top.
    struct Cursor {
      const KeyedLine* at;
      const KeyedLine* end;
    };
    auto after = [&](const Cursor& a, const Cursor& b) { return before(*b.at, *a.at); };
    std::priority_queue<Cursor, std::vector<Cursor>, decltype(after)> next(after);
    for (std::size_t r = 0; r < runs.size(); ++r) {
      if (from[r] < to[r]) next.push({runs[r].data() + from[r], runs[r].data() + to[r]});
    }
    while (!next.empty()) {
      Cursor cursor = next.top();
      next.pop();
      merged[out++] = cursor.at->line;
      if (++cursor.at != cursor.end) next.push(cursor);
    }
  });
  return merged;
}

std::size_t indexOf(SortOrder order) { return order == SortOrder::Alphabetical ? 0 : 1; }

}  // namespace

// The lines are split into as many slices as there are collations, keyed and sorted over as many
// workers (each slice with its own collation), then merged.
std::vector<std::uint32_t> sortLines(const SpellLines& lines, SortOrder order, const std::vector<Collation>& collations,
                                     const std::atomic<bool>& abandoned) {
  const std::size_t count = lines.size();
  const std::size_t slices = std::max<std::size_t>(1, std::min(collations.size(), count));
  std::vector<std::string> keysOfSlices(slices);
  std::vector<KeyedLines> runs(slices);
  const KeyedLineOrder before(keysOfSlices);
  WorkerPool workers(slices);
  workers.run(slices, [&](std::size_t s) {
    keySlice(lines, order, collations[s], count * s / slices, count * (s + 1) / slices, static_cast<std::uint16_t>(s),
             abandoned, keysOfSlices[s], runs[s]);
    std::sort(runs[s].begin(), runs[s].end(), before);
  });
  return mergeRuns(runs, count, before, workers);
}

LineOrders::LineOrders(const SpellLines& lines, const Collation& collation, unsigned threads) {
  for (std::size_t i = 0; i < 2; ++i) orders_[i] = promised_[i].get_future().share();
  // A collator is not to be used by two threads at once: each worker keys with its own copy.
  std::vector<Collation> collations(std::max(1u, threads), collation);
  // Without a thread to spare, the orders are worked out before the load ends.
  const auto work = [this, &lines, collations = std::move(collations)] { workOut(lines, collations); };
  try {
    worker_ = std::thread(work);
  } catch (const std::system_error&) {
    work();
  }
}

LineOrders::~LineOrders() {
  abandoned_ = true;
  if (worker_.joinable()) worker_.join();
}

void LineOrders::workOut(const SpellLines& lines, const std::vector<Collation>& collations) {
  for (const SortOrder order : {SortOrder::Alphabetical, SortOrder::Points}) {
    std::promise<std::vector<std::uint32_t>>& promised = promised_[indexOf(order)];
    try {
      promised.set_value(sortLines(lines, order, collations, abandoned_));
    } catch (const OrderAbandoned&) {
      return;
    } catch (...) {
      promised.set_exception(std::current_exception());
    }
  }
}

const std::vector<std::uint32_t>& LineOrders::get(SortOrder order) const { return orders_[indexOf(order)].get(); }

bool LineOrders::isReady(SortOrder order) const {
  return orders_[indexOf(order)].wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

std::size_t LineOrders::memoryUsed() const {
  std::size_t bytes = 0;
  for (const SortOrder order : {SortOrder::Alphabetical, SortOrder::Points}) {
    if (!isReady(order)) continue;
    // An order whose work failed holds nothing.
    try {
      bytes += get(order).capacity() * sizeof(std::uint32_t);
    } catch (...) {
    }
  }
  return bytes;
}

}  // namespace quorvane
