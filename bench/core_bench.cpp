#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "quorvane/collation.h"
#include "quorvane/search.h"
#include "quorvane/spell_lines.h"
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

void fileSizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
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
      benchmark::Counter(static_cast<double>(state.range(0)),
                         benchmark::Counter::kIsIterationInvariantRate);
  state.counters["memory/file"] =
      static_cast<double>(memoryUsed) / static_cast<double>(file.size());
}
BENCHMARK(BM_Load)->Apply(fileSizes);

void runSearches(benchmark::State& state, const SearchCriteria& criteria) {
  Search& search = preparedSearch(state.range(0));
  // The first search sizes the hit list; later ones reuse it, as in a session of the window.
  std::size_t hitCount = search.RunSearch(criteria).count();
  for (auto _ : state) {
    const HitLines& hits = search.RunSearch(criteria);
    benchmark::DoNotOptimize(hits.lines.data());
    hitCount = hits.count();
  }
  state.counters["hits"] = static_cast<double>(hitCount);
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(state.range(0)),
                         benchmark::Counter::kIsIterationInvariantRate);
}

// Every line is a hit: no name filter, no codes, and bounds around every points value.
void searchEveryLine(benchmark::State& state, SortOrder order) {
  SearchCriteria criteria;
  criteria.lowest = std::numeric_limits<std::int32_t>::min();
  criteria.highest = std::numeric_limits<std::int32_t>::max();
  criteria.order = order;
  runSearches(state, criteria);
  if (preparedSearch(state.range(0)).RunSearch(criteria).count() != static_cast<std::size_t>(state.range(0))) {
    state.SkipWithError("not every line was a hit");
  }
}

void BM_SearchAll(benchmark::State& state) { searchEveryLine(state, SortOrder::Alphabetical); }
BENCHMARK(BM_SearchAll)->Apply(fileSizes);

void BM_SearchAllPoints(benchmark::State& state) { searchEveryLine(state, SortOrder::Points); }
BENCHMARK(BM_SearchAllPoints)->Apply(fileSizes);

void BM_SearchNarrow(benchmark::State& state) {
  SearchCriteria criteria;
  criteria.name = u"fire";
  criteria.tickedCodes = {"ne", "Su"};
  runSearches(state, criteria);
}
BENCHMARK(BM_SearchNarrow)->Apply(fileSizes);

// Times working out one order of all lines on a freshly loaded search; the load is not timed.
void orderOnce(benchmark::State& state, SortOrder sortOrder) {
  const std::string& file = spellFile(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<Search> search(std::in_place, Collation::forUserLocale());
    search->loadBytes(file);
    state.ResumeTiming();
    benchmark::DoNotOptimize(search->order(sortOrder).data());
    state.PauseTiming();
    search.reset();
    state.ResumeTiming();
  }
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(state.range(0)),
                         benchmark::Counter::kIsIterationInvariantRate);
}

void BM_OrderOnce(benchmark::State& state) { orderOnce(state, SortOrder::Alphabetical); }
BENCHMARK(BM_OrderOnce)->Apply(fileSizes);

void BM_OrderOncePoints(benchmark::State& state) { orderOnce(state, SortOrder::Points); }
BENCHMARK(BM_OrderOncePoints)->Apply(fileSizes);

}  // namespace

BENCHMARK_MAIN();
