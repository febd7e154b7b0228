// How long the main window takes from a user's action to the repainted window, on generated spell
// lists of 16,000 to 40,000,000 lines, and the memory it holds with a list of 1,000,000 lines shown.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include "bench_application.h"
#include "process_memory.h"
#include "quorvane/memory_room.h"
#include "spell_file_generator.h"
#include "ui/radio_group.h"
#include "ui/results_view/results_view.h"
#include "ui/spin_edit.h"
#include "window/main.h"
#include "window_fixture.h"

namespace {

using quorvane::TSpellfm;
using quorvane::test::RecordingErrorBox;
using quorvane::test::ScriptedOpenFileDialog;
using quorvane::test::SpellFile;

// Delivers what is pending, painting included, as the event loop does after a handler.
void settle() { QApplication::processEvents(); }

void lineCounts(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("lines")
      ->Arg(16'000)
      ->Arg(100'000)
      ->Arg(1'000'000)
      ->Arg(10'000'000)
      ->Unit(benchmark::kMillisecond);
}

// The keys that take back what was typed, and the first keys after a load, at up to 40,000,000
// lines (1 GB).
void largeLineCounts(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("lines")->Arg(1'000'000)->Arg(10'000'000)->Arg(40'000'000)->Unit(benchmark::kMillisecond);
}

// A generated spell file of each size, written once per run.
const SpellFile& spellFile(std::int64_t lineCount) {
  static std::map<std::int64_t, std::unique_ptr<SpellFile>> files;
  auto& file = files[lineCount];
  if (!file) {
    file = std::make_unique<SpellFile>(
        QByteArray::fromStdString(quorvane::bench::generateSpellFile(static_cast<std::size_t>(lineCount))));
  }
  return *file;
}

// The main window started on a generated file and shown, with bounds that let every line
// through and Auto-Update ticked.
class StartedWindow {
 public:
  explicit StartedWindow(std::int64_t lineCount) : dialog_(spellFile(lineCount).path()), window_(dialog_, errorBox_) {
    if (!errorBox_.shown.empty()) qFatal("%s", qPrintable(errorBox_.shown.front().text));
    window_.show();
    settle();
  }
  TSpellfm& window() { return window_; }

  // Ready for keystrokes: every line in range, Auto-Update on, and both orders worked out by a
  // search in each, ending in alphabetical order.
  void prepareForTyping() {
    window_.MaxPoints->setValue(100000);
    if (!window_.cbAutoUpdate->isChecked()) window_.cbAutoUpdate->click();
    window_.SortBy->item(1)->click();
    window_.SortBy->item(0)->click();
    settle();
  }

 private:
  ScriptedOpenFileDialog dialog_;
  RecordingErrorBox errorBox_;
  TSpellfm window_;
};

// One started window of each size, kept for the run and closed before the application ends.
StartedWindow& startedWindow(std::int64_t lineCount) {
  static std::map<std::int64_t, std::unique_ptr<StartedWindow>> windows;
  static const bool releaseRegistered = [] {
    quorvane::bench::releaseBeforeApplicationEnds([] { windows.clear(); });
    return true;
  }();
  (void)releaseRegistered;
  auto& started = windows[lineCount];
  if (!started) {
    started = std::make_unique<StartedWindow>(lineCount);
    started->prepareForTyping();
  }
  return *started;
}

// The resident memory at its peak while a window is started on the 1,000,000-line file, both orders
// are worked out and a search shows every line, above that of a bare window, against the file's
// size. Measured first, before other windows have grown the heap.
void BM_PeakMemory(benchmark::State& state) {
  constexpr std::int64_t kLines = 1'000'000;
  const double fileBytes = static_cast<double>(QFileInfo(spellFile(kLines).path()).size());
  // What writing the file took goes back first, so that the window's memory is not taken from it.
  quorvane::returnFreedMemory();
  double above = 0;
  for (auto _ : state) {
    QWidget bare;
    bare.show();
    settle();
    quorvane::bench::resetPeakMemory();
    const double bareBytes = quorvane::bench::residentBytes();
    StartedWindow started(kLines);
    started.prepareForTyping();
    started.window().Button1->click();
    settle();
    above = quorvane::bench::peakResidentBytes() - bareBytes;
  }
  state.counters["peak_above_bare/file"] = above / fileBytes;
  state.counters["target_peak_above_bare/file"] = 4;
}
BENCHMARK(BM_PeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// Times one keystroke into the name edit, from the key to the repainted window: `timed` is
// typed with the clock running, `untimed` brings the edit back with it stopped. At 10,000,000
// lines it also reports how many times longer the keystroke takes than at 1,000,000, as measured
// by the same benchmark earlier in the run.
// `beforeEach`, where given, changes the window before each timed key, with the clock stopped.
void timeKeystrokes(benchmark::State& state, const QString& prefix, Qt::Key timed, Qt::Key untimed,
                    const std::function<void(TSpellfm&)>& beforeEach = {}) {
  static std::map<Qt::Key, double> msAtOneMillion;  // by the timed key, one a benchmark
  TSpellfm& window = startedWindow(state.range(0)).window();
  window.NameEdit->setText(prefix);
  settle();
  std::chrono::steady_clock::duration timedTotal{};
  for (auto _ : state) {
    if (beforeEach) {
      state.PauseTiming();
      beforeEach(window);
      state.ResumeTiming();
    }
    const auto start = std::chrono::steady_clock::now();
    QTest::keyClick(window.NameEdit, timed);
    settle();
    timedTotal += std::chrono::steady_clock::now() - start;
    state.PauseTiming();
    state.counters["hits"] = static_cast<double>(window.ResultsMemo->lineCount());
    QTest::keyClick(window.NameEdit, untimed);
    settle();
    state.ResumeTiming();
  }
  state.counters["target_ms"] = 16;
  const double ms =
      std::chrono::duration<double, std::milli>(timedTotal).count() / static_cast<double>(state.iterations());
  if (state.range(0) == 1'000'000) msAtOneMillion[timed] = ms;
  if (state.range(0) == 10'000'000 && msAtOneMillion.contains(timed)) {
    state.counters["x_1M"] = ms / msAtOneMillion[timed];
    state.counters["target_x_1M"] = 3;
  }
}

// Backspace turns "x" back into the empty filter: every line a hit.
void BM_KeystrokeAll(benchmark::State& state) {
  timeKeystrokes(state, QStringLiteral("x"), Qt::Key_Backspace, Qt::Key_X);
}
BENCHMARK(BM_KeystrokeAll)->Apply(lineCounts);

// "fir" becomes "fire", which every name that holds "fir" holds too.
void BM_KeystrokeNarrow(benchmark::State& state) {
  timeKeystrokes(state, QStringLiteral("fir"), Qt::Key_E, Qt::Key_Backspace);
}
BENCHMARK(BM_KeystrokeNarrow)->Apply(lineCounts);

// "fire" becomes "fireb", which drops about two thirds of the hits.
void BM_KeystrokeNarrowDropping(benchmark::State& state) {
  timeKeystrokes(state, QStringLiteral("fire"), Qt::Key_B, Qt::Key_Backspace);
}
BENCHMARK(BM_KeystrokeNarrowDropping)->Apply(lineCounts);

// Backspace takes "fire" back to "fir", which was searched for just before: the hits shown then.
void BM_KeystrokeTakeBack(benchmark::State& state) {
  timeKeystrokes(state, QStringLiteral("fire"), Qt::Key_Backspace, Qt::Key_E);
}
BENCHMARK(BM_KeystrokeTakeBack)->Apply(largeLineCounts);

// Backspace widens "fire" to "fir" under a lower bound no search had before: a search of every
// line's name, as a filter typed in front or a Backspace to a filter not searched for lately.
void BM_KeystrokeWidenAfresh(benchmark::State& state) {
  int lowest = 0;
  timeKeystrokes(state, QStringLiteral("fire"), Qt::Key_Backspace, Qt::Key_E,
                 [&](TSpellfm& window) { window.MinPoints->setValue(++lowest % 100); });
  startedWindow(state.range(0)).window().MinPoints->setValue(0);
}
BENCHMARK(BM_KeystrokeWidenAfresh)->Apply(largeLineCounts);

// The first search right after a load, with Auto-Update ticked and the window's own bounds, while
// the orders are still being worked out: the key "f" typed, or the points order chosen.
// `search` after `before`, both right after a load, while the orders are still worked out; only
// `search` is timed.
void timeFirstSearchAfterLoad(benchmark::State& state, const std::function<void(TSpellfm&)>& search,
                              const std::function<void(TSpellfm&)>& before = {}) {
  std::unique_ptr<StartedWindow> started;
  for (auto _ : state) {
    state.PauseTiming();
    started.reset();
    started = std::make_unique<StartedWindow>(state.range(0));
    started->window().cbAutoUpdate->click();
    if (before) {
      before(started->window());
      settle();
    }
    state.ResumeTiming();
    search(started->window());
    settle();
  }
  state.counters["hits"] = static_cast<double>(started->window().ResultsMemo->lineCount());
  state.counters["target_ms"] = state.range(0) < 40'000'000 ? 16 : 33;
}

void BM_FirstKeyAfterLoad(benchmark::State& state) {
  timeFirstSearchAfterLoad(state, [](TSpellfm& window) { QTest::keyClick(window.NameEdit, Qt::Key_F); });
}
BENCHMARK(BM_FirstKeyAfterLoad)->Apply(largeLineCounts)->Iterations(3);

// The second key, "i" after "f", both right after the load.
void BM_SecondKeyAfterLoad(benchmark::State& state) {
  timeFirstSearchAfterLoad(
      state, [](TSpellfm& window) { QTest::keyClick(window.NameEdit, Qt::Key_I); },
      [](TSpellfm& window) { QTest::keyClick(window.NameEdit, Qt::Key_F); });
}
BENCHMARK(BM_SecondKeyAfterLoad)->Apply(largeLineCounts)->Iterations(3);

void BM_PointsOrderAfterLoad(benchmark::State& state) {
  timeFirstSearchAfterLoad(state, [](TSpellfm& window) { window.SortBy->item(1)->click(); });
}
BENCHMARK(BM_PointsOrderAfterLoad)->Apply(largeLineCounts)->Iterations(3);

// From creating the window, which asks for the file, loads it and fills the results area with
// every line, to the window shown and painted.
void BM_StartUp(benchmark::State& state) {
  spellFile(state.range(0));
  std::unique_ptr<StartedWindow> started;
  for (auto _ : state) {
    state.PauseTiming();
    started.reset();
    state.ResumeTiming();
    started = std::make_unique<StartedWindow>(state.range(0));
  }
  state.counters["shown_lines"] = static_cast<double>(started->window().ResultsMemo->lineCount());
  state.counters["target_ms"] = state.range(0) < 10'000'000 ? 400 : 1000;
}
BENCHMARK(BM_StartUp)->Apply(lineCounts);

// Hiding and showing the window and resizing it, every line shown.
void BM_ShowAndResize(benchmark::State& state) {
  TSpellfm& window = startedWindow(state.range(0)).window();
  const QSize size = window.size();
  int step = 0;
  for (auto _ : state) {
    window.hide();
    window.show();
    window.resize(size + QSize(step % 2 * 40, step % 2 * 30));
    ++step;
    settle();
  }
  window.resize(size);
  settle();
  state.counters["target_ms_at_1M"] = 5;
}
BENCHMARK(BM_ShowAndResize)->Apply(lineCounts);

}  // namespace
