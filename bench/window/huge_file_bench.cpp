// The largest spell file measured through the window: a generated file of four million lines,
// 200 MB, read from disk. Times its load, the start-up that shows it, and the first search, which works out
// the alphabetical order, with its refill; and the memory each step needs at its peak.
//
// Each step reports peak_MB, the most memory (resident set) the program held while the step ran,
// what it held when the step began included.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <memory>
#include <optional>

#include "process_memory.h"
#include "quorvane/search.h"
#include "spell_file_generator.h"
#include "ui/results_view/results_view.h"
#include "ui/spin_edit.h"
#include "window/main.h"
#include "window_fixture.h"

namespace {

using quorvane::TSpellfm;
using quorvane::test::RecordingErrorBox;
using quorvane::test::ScriptedOpenFileDialog;
using quorvane::test::SpellFile;

constexpr std::size_t kLineCount = 4'000'000;

// Delivers what is pending, painting included, as the event loop does after a handler.
void settle() { QApplication::processEvents(); }

// Four million lines of about 50 bytes, 200 MB: each joins two generated spell lines with a comma,
// as a spell line with a description after its categories would read.
QByteArray hugeSpellFile() {
  QByteArray file = QByteArray::fromStdString(quorvane::bench::generateSpellFile(2 * kLineCount));
  bool endsPair = false;
  for (char& c : file) {
    if (c != '\n') continue;
    if (!endsPair) c = ',';
    endsPair = !endsPair;
  }
  return file;
}

// The spell file on disk, written once per run.
const SpellFile& hugeFile() {
  static const SpellFile file(hugeSpellFile());
  return file;
}

// A step's counters: the file's size and lines and the memory peak while the step ran.
void reportFileAndPeak(benchmark::State& state) {
  state.counters["file_MB"] = static_cast<double>(QFile(hugeFile().path()).size()) / (1 << 20);
  state.counters["lines"] = static_cast<double>(kLineCount);
  state.counters["peak_MB"] = quorvane::bench::peakResidentBytes() / (1 << 20);
}

// The main window started on the huge file, with bounds that let every line through.
class StartedWindow {
 public:
  StartedWindow() : dialog_(hugeFile().path()), window_(dialog_, errorBox_) {
    if (!errorBox_.shown.empty()) qFatal("%s", qPrintable(errorBox_.shown.front().text));
  }
  void show() {
    window_.show();
    settle();
  }
  TSpellfm& window() { return window_; }

 private:
  ScriptedOpenFileDialog dialog_;
  RecordingErrorBox errorBox_;
  TSpellfm window_;
};

// Search::load of the file from disk (warm in the page cache: it was just written).
void BM_Load(benchmark::State& state) {
  hugeFile();
  std::optional<quorvane::Search> search;
  for (auto _ : state) {
    state.PauseTiming();
    search.emplace();
    quorvane::bench::resetPeakMemory();
    state.ResumeTiming();
    search->load(QFile::encodeName(hugeFile().path()).toStdString());
  }
  reportFileAndPeak(state);
}

// From creating the window, which asks for the file, loads it and fills the results area with
// every line, to the window shown and painted.
void BM_StartUp(benchmark::State& state) {
  hugeFile();
  std::unique_ptr<StartedWindow> started;
  for (auto _ : state) {
    state.PauseTiming();
    started.reset();
    quorvane::bench::resetPeakMemory();
    state.ResumeTiming();
    started = std::make_unique<StartedWindow>();
    started->show();
  }
  state.counters["shown_lines"] = static_cast<double>(started->window().ResultsMemo->lineCount());
  reportFileAndPeak(state);
  state.counters["target_ms"] = 3000;
  state.counters["target_peak_MB"] = 1024;
}

// The first "Start Search" after start-up with every line a hit: it works out the alphabetical
// order of all lines, then refills the results area with them.
void BM_FirstSearchAndRefill(benchmark::State& state) {
  hugeFile();
  std::unique_ptr<StartedWindow> started;
  for (auto _ : state) {
    state.PauseTiming();
    started.reset();
    started = std::make_unique<StartedWindow>();
    started->window().MaxPoints->setValue(100000);
    started->show();
    quorvane::bench::resetPeakMemory();
    state.ResumeTiming();
    started->window().Button1->click();
    settle();
  }
  state.counters["shown_lines"] = static_cast<double>(started->window().ResultsMemo->lineCount());
  reportFileAndPeak(state);
}

// Later all-hits searches, with the order already known: the search and the refill alone.
void BM_LaterSearchAndRefill(benchmark::State& state) {
  hugeFile();
  StartedWindow started;
  started.window().MaxPoints->setValue(100000);
  started.show();
  started.window().Button1->click();
  settle();
  quorvane::bench::resetPeakMemory();
  for (auto _ : state) {
    started.window().Button1->click();
    settle();
  }
  state.counters["shown_lines"] = static_cast<double>(started.window().ResultsMemo->lineCount());
  reportFileAndPeak(state);
}

BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FirstSearchAndRefill)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LaterSearchAndRefill)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
