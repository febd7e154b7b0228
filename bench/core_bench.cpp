#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "process_memory.h"
#include "quorvane/collation.h"
#include "quorvane/search.h"
#include "quorvane/spell_lines.h"
#include "quorvane/time_slice.h"
#include "quorvane/worker_pool.h"
#include "spell_file_generator.h"

namespace {

using quorvane::Collation;
using quorvane::HitLines;
using quorvane::Search;
using quorvane::SearchCriteria;
using quorvane::SortOrder;
using quorvane::SpellLines;

// The generated file of each size, made once per run.
const std::string& spellFile(std::int64_t lineCount) {
  static std::map<std::int64_t, std::string> files;
  auto found = files.find(lineCount);
  if (found == files.end()) {
    found = files.emplace(lineCount, quorvane::bench::generateSpellFile(lineCount)).first;
  }
  return found->second;
}

// A search over the generated file of each size, with both orders already worked out, so that
// the search benchmarks time the search alone.
Search& preparedSearch(std::int64_t lineCount) {
  static std::map<std::int64_t, std::unique_ptr<Search>> searches;
  auto found = searches.find(lineCount);
  if (found == searches.end()) {
    auto search = std::make_unique<Search>();
    search->loadBytes(spellFile(lineCount));
    search->order(SortOrder::Alphabetical);
    search->order(SortOrder::Points);
    found = searches.emplace(lineCount, std::move(search)).first;
  }
  return *found->second;
}

constexpr std::int64_t kTenMillion = 10'000'000;

// Criteria that let every line through: no name filter, no codes, and bounds around every points
// value.
SearchCriteria everyLine(SortOrder order) {
  SearchCriteria criteria;
  criteria.lowest = std::numeric_limits<std::int32_t>::min();
  criteria.highest = std::numeric_limits<std::int32_t>::max();
  criteria.order = order;
  return criteria;
}

// The memory a search of 10,000,000 lines takes from its load, through both orders, to a search
// listing every line, against the file's size: at its peak, and what stays resident once the
// orders are worked out. Run first, before other benchmarks have grown the heap.
void BM_MemoryAtTenMillion(benchmark::State& state) {
  const std::string& file = spellFile(kTenMillion);
  double peak = 0;
  double resident = 0;
  for (auto _ : state) {
    quorvane::bench::resetPeakMemory();
    const double before = quorvane::bench::residentBytes();
    Search search(Collation::forUserLocale(), 4);
    search.loadBytes(file);
    search.order(SortOrder::Alphabetical);
    search.order(SortOrder::Points);
    resident = quorvane::bench::residentBytes() - before;
    benchmark::DoNotOptimize(search.RunSearch(everyLine(SortOrder::Alphabetical)).lines.data());
    peak = quorvane::bench::peakResidentBytes() - before;
  }
  const auto fileBytes = static_cast<double>(file.size());
  state.counters["file_MB"] = fileBytes / (1 << 20);
  state.counters["peak/file"] = peak / fileBytes;
  state.counters["target_peak/file"] = 2.5;
  state.counters["resident_after_load/file"] = resident / fileBytes;
  state.counters["target_resident_after_load/file"] = 2;
}
BENCHMARK(BM_MemoryAtTenMillion)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Timed on the wall clock, since searches and orders are split over threads.
void fileSizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_Load(benchmark::State& state) {
  const std::string& file = spellFile(state.range(0));
  std::size_t memoryUsed = 0;
  for (auto _ : state) {
    std::optional<SpellLines> lines(std::in_place);
    lines->loadBytes(file);
    benchmark::DoNotOptimize(lines->size());
    memoryUsed = lines->memoryUsed();
    state.PauseTiming();
    lines.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["memory/file"] = static_cast<double>(memoryUsed) / static_cast<double>(file.size());
  state.counters["target_ms"] = 400;
}
BENCHMARK(BM_Load)->Apply(fileSizes)->Arg(kTenMillion);

// Times searches for `criteria`, each after an untimed one for `before`, worked out afresh rather
// than remembered. As in the window, the hits shown are let go only once the next search has found
// its own.
void runSearches(benchmark::State& state, const SearchCriteria& criteria, const SearchCriteria& before) {
  Search& search = preparedSearch(state.range(0));
  HitLines shown = search.RunSearch(criteria);
  for (auto _ : state) {
    state.PauseTiming();
    search.forgetSearches();
    shown = search.RunSearch(before);
    state.ResumeTiming();
    HitLines found = search.RunSearch(criteria);
    benchmark::DoNotOptimize(found.lines.data());
    shown = std::move(found);
  }
  state.counters["hits"] = static_cast<double>(shown.count());
  state.counters["target_ms"] = 8;
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

// The same criteria but for the upper bound: a search for the one after one for the other tests
// every line.
SearchCriteria withOtherBound(SearchCriteria criteria) {
  --criteria.highest;
  return criteria;
}

// Every line is a hit.
void searchEveryLine(benchmark::State& state, SortOrder order) {
  const SearchCriteria criteria = everyLine(order);
  runSearches(state, criteria, withOtherBound(criteria));
  Search& search = preparedSearch(state.range(0));
  const HitLines hits = search.RunSearch(criteria);
  if (hits.count() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("not every line was a hit");
  // Held with both orders worked out and every line a hit.
  const std::size_t held = search.memoryUsed() + hits.lines.bytesHeld();
  state.counters["held/file"] = static_cast<double>(held) / static_cast<double>(spellFile(state.range(0)).size());
  state.counters["target_held/file"] = 3.2;
}

void BM_SearchAll(benchmark::State& state) { searchEveryLine(state, SortOrder::Alphabetical); }
BENCHMARK(BM_SearchAll)->Apply(fileSizes)->Arg(kTenMillion);

void BM_SearchAllPoints(benchmark::State& state) { searchEveryLine(state, SortOrder::Points); }
BENCHMARK(BM_SearchAllPoints)->Apply(fileSizes);

// A search and the one before it: "fire" in the lines of two categories, after a search with
// another bound, so that it tests every line.
std::pair<SearchCriteria, SearchCriteria> narrowSearch() {
  SearchCriteria criteria;
  criteria.name = u"fire";
  criteria.tickedCodes = {"ne", "Su"};
  return {criteria, withOtherBound(criteria)};
}

// One more character typed: "fir" becomes "fire", and the search looks only at the hits of "fir".
std::pair<SearchCriteria, SearchCriteria> typedOnSearch() {
  SearchCriteria criteria;
  criteria.name = u"fire";
  SearchCriteria before = criteria;
  before.name = u"fir";
  return {criteria, before};
}

// Backspace from "f" to an empty name under the window's own bounds: most lines are hits, each
// line tested and the hits listed afresh.
void BM_SearchMostLines(benchmark::State& state) {
  SearchCriteria before;
  before.name = u"f";
  runSearches(state, SearchCriteria(), before);
}
BENCHMARK(BM_SearchMostLines)->Apply(fileSizes)->Arg(kTenMillion);

void BM_SearchNarrow(benchmark::State& state) {
  const auto [criteria, before] = narrowSearch();
  runSearches(state, criteria, before);
}
BENCHMARK(BM_SearchNarrow)->Apply(fileSizes)->Arg(kTenMillion);

void BM_SearchTypedOn(benchmark::State& state) {
  const auto [criteria, before] = typedOnSearch();
  runSearches(state, criteria, before);
}
BENCHMARK(BM_SearchTypedOn)->Apply(fileSizes)->Arg(kTenMillion);

// As many threads as the searches have, each spinning until the load ends.
class BusyMachine {
 public:
  explicit BusyMachine(unsigned threads) {
    for (unsigned i = 0; i < threads; ++i) {
      spinning_.emplace_back([this] {
        while (!ending_.load(std::memory_order_relaxed)) {
        }
      });
    }
  }
  ~BusyMachine() { ending_ = true; }

 private:
  std::atomic<bool> ending_{false};
  std::vector<std::jthread> spinning_;
};

// Times searches for `criteria`, each after an untimed one for `before`, on a quiet machine and
// beside a busy thread for every core the searches may use, which the benchmark starts and ends
// itself, and reports the median of each and their ratio. Each search comes `pause` after the one
// before, as a typist's keys come, or at once.
void runSearchesBesideBusyThreads(benchmark::State& state, const SearchCriteria& criteria, const SearchCriteria& before,
                                  std::chrono::milliseconds pause = {}) {
  // As the program's window thread does.
  quorvane::askForShortTimeSlices();
  Search& search = preparedSearch(state.range(0));
  constexpr std::size_t kRuns = 41;
  HitLines shown = search.RunSearch(criteria);
  const auto searchAfterBefore = [&] {
    search.forgetSearches();
    std::this_thread::sleep_for(pause);
    shown = search.RunSearch(before);
    std::this_thread::sleep_for(pause);
    const auto start = std::chrono::steady_clock::now();
    HitLines found = search.RunSearch(criteria);
    const auto took = std::chrono::steady_clock::now() - start;
    shown = std::move(found);
    return took;
  };
  const auto medianOfRuns = [&] {
    std::vector<double> ms;
    for (std::size_t run = 0; run < kRuns; ++run)
      ms.push_back(std::chrono::duration<double, std::milli>(searchAfterBefore()).count());
    std::nth_element(ms.begin(), ms.begin() + kRuns / 2, ms.end());
    return ms[kRuns / 2];
  };
  double quiet = 0;
  double busy = 0;
  for (auto _ : state) {
    quiet = medianOfRuns();
    const BusyMachine machine(quorvane::defaultWorkerThreads());
    busy = medianOfRuns();
  }
  state.counters["quiet_ms"] = quiet;
  state.counters["busy_ms"] = busy;
  state.counters["busy/quiet"] = busy / quiet;
  if (state.range(0) < kTenMillion) {
    state.counters["target_busy/quiet"] = 2;
  } else {
    state.counters["target_busy_ms"] = 16;
  }
}

// BM_SearchNarrow and BM_SearchTypedOn on a quiet machine and on one with every core busy.
void BM_SearchNarrowBusy(benchmark::State& state) {
  const auto [criteria, before] = narrowSearch();
  runSearchesBesideBusyThreads(state, criteria, before);
}
BENCHMARK(BM_SearchNarrowBusy)->Arg(1'000'000)->Arg(kTenMillion)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same with the searches a typist's keys apart, after which the search's threads sleep.
void BM_SearchNarrowBusyTyped(benchmark::State& state) {
  const auto [criteria, before] = narrowSearch();
  runSearchesBesideBusyThreads(state, criteria, before, std::chrono::milliseconds(30));
}
BENCHMARK(BM_SearchNarrowBusyTyped)->Arg(1'000'000)->Arg(kTenMillion)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SearchTypedOnBusy(benchmark::State& state) {
  const auto [criteria, before] = typedOnSearch();
  runSearchesBesideBusyThreads(state, criteria, before);
}
BENCHMARK(BM_SearchTypedOnBusy)->Arg(1'000'000)->Arg(kTenMillion)->Iterations(1)->Unit(benchmark::kMillisecond);

// Times working out one order of all lines of a loaded file on a number of threads.
void orderOnce(benchmark::State& state, SortOrder sortOrder) {
  SpellLines lines;
  lines.loadBytes(spellFile(state.range(0)));
  const Collation collation = Collation::forUserLocale();
  const quorvane::Abandonment abandoned = [](quorvane::SortStage) { return false; };
  for (auto _ : state)
    benchmark::DoNotOptimize(
        quorvane::sortLines(lines, sortOrder, collation, static_cast<std::size_t>(state.range(1)), abandoned).data());
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["target_ms_4_threads_at_1M"] = 100;
}

void orderArguments(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"lines", "threads"});
  for (const std::int64_t lines : {100'000, 1'000'000}) {
    for (const std::int64_t threads : {1, 4}) benchmark->Args({lines, threads});
  }
  benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_OrderOnce(benchmark::State& state) { orderOnce(state, SortOrder::Alphabetical); }
BENCHMARK(BM_OrderOnce)->Apply(orderArguments);

void BM_OrderOncePoints(benchmark::State& state) { orderOnce(state, SortOrder::Points); }
BENCHMARK(BM_OrderOncePoints)->Apply(orderArguments);

// A load followed at once by the first alphabetical search, which waits for its order.
void BM_FirstSearchAfterLoad(benchmark::State& state) {
  const std::string& file = spellFile(state.range(0));
  for (auto _ : state) {
    std::optional<Search> search(std::in_place, Collation::forUserLocale(), 4);
    search->loadBytes(file);
    benchmark::DoNotOptimize(search->RunSearch(SearchCriteria()).lines.data());
    state.PauseTiming();
    search.reset();
    state.ResumeTiming();
  }
  state.counters["target_ms"] = state.range(0) < kTenMillion ? 150 : 1000;
}
BENCHMARK(BM_FirstSearchAfterLoad)->Apply(fileSizes)->Arg(kTenMillion);

}  // namespace

BENCHMARK_MAIN();
