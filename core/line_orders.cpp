#include "quorvane/line_orders.h"

#include <algorithm>
#include <exception>
#include <queue>
#include <string>
#include <string_view>

#include "quorvane/hit_lines.h"

namespace quorvane {
namespace {

constexpr std::size_t kTypicalKeyLength = 48;
// How many lines a worker keys between two looks at whether its work was abandoned.
constexpr std::size_t kLinesBetweenChecks = 4096;

// A line's place in an order: first its group (the points value in points order), then its sort
// key, whose first sixteen bytes are held here (most significant first) so that most comparisons
// need not look at the key itself, then its line number.
struct KeyedLine {
  std::uint64_t prefix[2];
  std::uint32_t line;
  std::int16_t group;
  std::uint16_t keyLength;
  std::size_t keyStart;
};

// The sort keys of one run of consecutive lines, sorted on the worker that made them.
struct SortedSlice {
  std::string keys;
  std::vector<KeyedLine> lines;

  std::string_view key(const KeyedLine& keyed) const {
    return std::string_view(keys).substr(keyed.keyStart, keyed.keyLength);
  }
};

bool before(const KeyedLine& a, const SortedSlice& sliceOfA, const KeyedLine& b, const SortedSlice& sliceOfB) {
  if (a.group != b.group) return a.group < b.group;
  if (a.prefix[0] != b.prefix[0]) return a.prefix[0] < b.prefix[0];
  if (a.prefix[1] != b.prefix[1]) return a.prefix[1] < b.prefix[1];
  if (const int byKey = sliceOfA.key(a).compare(sliceOfB.key(b)); byKey != 0) return byKey < 0;
  return a.line < b.line;
}

void keyAndSort(const SpellLines& lines, SortOrder order, const Collation& collation, std::size_t first,
                std::size_t end, const std::atomic<bool>& abandoned, SortedSlice& slice) {
  slice.lines.reserve(end - first);
  slice.keys.reserve((end - first) * kTypicalKeyLength);
  std::string scratch;
  for (std::size_t i = first; i < end; ++i) {
    if ((i - first) % kLinesBetweenChecks == 0 && abandoned.load(std::memory_order_relaxed)) throw OrderAbandoned();
    const auto line = static_cast<std::uint32_t>(i);
    const std::size_t start = slice.keys.size();
    collation.appendSortKey(hitLine(lines, line, order, scratch), lines.encoding(), slice.keys);
    const std::size_t length = slice.keys.size() - start;
    const std::int16_t group = order == SortOrder::Points ? lines.pointsValue(i) : 0;
    KeyedLine keyed{{0, 0}, line, group, static_cast<std::uint16_t>(length), start};
    for (std::size_t k = 0; k < 16; ++k) {
      std::uint64_t& prefix = keyed.prefix[k / 8];
      prefix = prefix << 8 | (k < length ? static_cast<unsigned char>(slice.keys[start + k]) : 0u);
    }
    slice.lines.push_back(keyed);
  }
  std::sort(slice.lines.begin(), slice.lines.end(),
            [&](const KeyedLine& a, const KeyedLine& b) { return before(a, slice, b, slice); });
}

// Merges the sorted slices into one list of line numbers.
std::vector<std::uint32_t> merge(const std::vector<SortedSlice>& slices, std::size_t count) {
  struct Cursor {
    std::size_t slice;
    std::size_t at;
  };
  auto after = [&](const Cursor& a, const Cursor& b) {
    return before(slices[b.slice].lines[b.at], slices[b.slice], slices[a.slice].lines[a.at], slices[a.slice]);
  };
  std::priority_queue<Cursor, std::vector<Cursor>, decltype(after)> next(after);
  for (std::size_t s = 0; s < slices.size(); ++s) {
    if (!slices[s].lines.empty()) next.push({s, 0});
  }
  std::vector<std::uint32_t> merged;
  merged.reserve(count);
  while (!next.empty()) {
    Cursor cursor = next.top();
    next.pop();
    const SortedSlice& slice = slices[cursor.slice];
    merged.push_back(slice.lines[cursor.at].line);
    if (++cursor.at < slice.lines.size()) next.push(cursor);
  }
  return merged;
}

std::size_t indexOf(SortOrder order) { return order == SortOrder::Alphabetical ? 0 : 1; }

}  // namespace

// The lines are split into as many runs as there are collations, each keyed and sorted on a
// thread of its own, then merged.
std::vector<std::uint32_t> sortLines(const SpellLines& lines, SortOrder order, const std::vector<Collation>& collations,
                                     const std::atomic<bool>& abandoned) {
  const std::size_t count = lines.size();
  const std::size_t threads = std::max<std::size_t>(1, std::min(collations.size(), count));
  std::vector<SortedSlice> slices(threads);
  std::vector<std::exception_ptr> failures(threads);
  {
    std::vector<std::jthread> workers;
    for (std::size_t t = 0; t < threads; ++t) {
      workers.emplace_back([&, t] {
        try {
          keyAndSort(lines, order, collations[t], count * t / threads, count * (t + 1) / threads, abandoned,
                     slices[t]);
        } catch (...) {
          failures[t] = std::current_exception();
        }
      });
    }
  }
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  return merge(slices, count);
}

unsigned defaultOrderThreads() { return std::max(1u, std::thread::hardware_concurrency()); }

LineOrders::LineOrders(const SpellLines& lines, const Collation& collation, unsigned threads) {
  for (std::size_t i = 0; i < 2; ++i) orders_[i] = promised_[i].get_future().share();
  // A collator is not to be used by two threads at once: each worker keys with its own copy.
  std::vector<Collation> collations(std::max(1u, threads), collation);
  worker_ = std::thread([this, &lines, collations = std::move(collations)] { workOut(lines, collations); });
}

LineOrders::~LineOrders() {
  abandoned_ = true;
  worker_.join();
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
    if (isReady(order)) bytes += get(order).capacity() * sizeof(std::uint32_t);
  }
  return bytes;
}

}  // namespace quorvane
