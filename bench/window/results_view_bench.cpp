// How long the results view takes to show a search's new lines: the source set and the repaint
// that the event loop then does, beside the target of 5 ms at a million lines.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStringList>
#include <memory>

#include "ui/results_view/results_view.h"

namespace {

using quorvane::ui::ResultsView;
using quorvane::ui::StringListSource;

QStringList spellLines(qsizetype count) {
  QStringList lines;
  lines.reserve(count);
  for (qsizetype i = 0; i < count; ++i) lines << QStringLiteral("Spell number %1,%2,al ne Co").arg(i).arg(i % 250);
  return lines;
}

void BM_ResultsViewRefill(benchmark::State& state) {
  const qsizetype count = state.range(0);
  const QStringList lines = spellLines(count);
  ResultsView view;
  view.resize(640, 480);
  view.show();
  QApplication::processEvents();
  for (auto _ : state) {
    view.setSource(std::make_shared<StringListSource>(lines));
    QApplication::processEvents();
  }
  state.counters["lines"] = static_cast<double>(view.lineCount());
  if (count == 1'000'000) state.SetLabel("target: under 5 ms");
}

BENCHMARK(BM_ResultsViewRefill)->Arg(16'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
