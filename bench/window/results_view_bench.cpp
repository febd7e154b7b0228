// How long the results view takes to show a search's new lines: the source set and the repaint
// that the event loop then does, beside the target of 5 ms at a million lines; a change of the
// selection after Ctrl+A, with the resident memory it adds, beside 16 ms and none; and the first
// count of the characters a screen reader asks for after a search, beside 5 ms; and edits of the
// whole text of four million lines (Ctrl+A and Delete, Ctrl+A and a paste, the undo of each), with
// and without a screen reader listening, beside one frame; and the memory pastes keep in the text.
// Run with QT_QPA_PLATFORM=xcb on an X display to have a real X11 primary selection.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QStringList>
#include <QTest>
#include <memory>

#include "bench_application.h"
#include "process_memory.h"
#include "quorvane/search.h"
#include "spell_file_generator.h"
#include "ui/results_view/results_view.h"
#include "window/hit_lines_source.h"

namespace {

using quorvane::HitLinesSource;
using quorvane::Search;
using quorvane::ui::ResultsView;
using quorvane::ui::StringListSource;

// Lines all of one length, made as they are asked for, which a source that knows its lines'
// lengths, as a search's hits do, counts without making them.
class UniformSource : public quorvane::ui::LineSource {
 public:
  explicit UniformSource(qsizetype lineCount) : lineCount_(lineCount) {}
  qsizetype lineCount() const override { return lineCount_; }
  QString line(qsizetype index) const override {
    return QStringLiteral("Spell number %1,%2,al ne Co")
        .arg(index, 8, 10, QChar(u'0'))
        .arg(index % 250, 3, 10, QChar(u'0'));
  }
  qsizetype lengthOf(qsizetype first, qsizetype end) const override { return (end - first) * kLength; }

 private:
  static constexpr qsizetype kLength = 36;
  qsizetype lineCount_;
};

// A screen reader that listens to every notice and drops it.
class ListeningNotices : public quorvane::ui::ScreenReaderNotices {
 public:
  bool listening() const override { return true; }
  void send(QAccessibleEvent&) override {}
  void sendTextChange(QObject*, const quorvane::ui::TextChangeNotice&) override {}
};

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

// A generated spell list of a million lines, loaded once, and a search that every line passes.
struct MillionHits {
  MillionHits() {
    search->loadBytes(quorvane::bench::generateSpellFile(1'000'000));
    quorvane::SearchCriteria everything;
    everything.highest = 1'000'000;
    hits = search->RunSearch(everything);
    // The other order is worked out on worker threads meanwhile; the figures wait for it.
    search->order(quorvane::SortOrder::Points);
  }
  std::shared_ptr<HitLinesSource> source() const { return std::make_shared<HitLinesSource>(search, hits); }

  std::shared_ptr<Search> search = std::make_shared<Search>();
  quorvane::HitLines hits;
};

const MillionHits& millionHits() {
  static const MillionHits loaded;
  return loaded;
}

// What is resident once the allocator has handed back what it holds free.
double settledResidentBytes() {
  malloc_trim(0);
  return quorvane::bench::residentBytes();
}

// A results view shown on the million hits, kept for the run.
ResultsView& shownView() {
  static ResultsView* view = [] {
    auto* shown = new ResultsView;
    quorvane::bench::releaseBeforeApplicationEnds([shown] { delete shown; });
    shown->resize(640, 480);
    shown->show();
    QApplication::processEvents();
    return shown;
  }();
  return *view;
}

void BM_SelectionChangeAfterSelectAll(benchmark::State& state) {
  ResultsView& view = shownView();
  view.setSource(millionHits().source());
  QApplication::processEvents();
  QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
  // The first change scrolls to the end and paints lines there for the first time.
  QTest::keyClick(&view, Qt::Key_Up, Qt::ShiftModifier);
  QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
  QApplication::processEvents();
  const double residentBefore = settledResidentBytes();
  quorvane::bench::resetPeakMemory();
  bool up = true;
  for (auto _ : state) {
    QTest::keyClick(&view, up ? Qt::Key_Up : Qt::Key_Down, Qt::ShiftModifier);
    QApplication::processEvents();
    up = !up;
  }
  state.counters["resident_growth_MB"] = (settledResidentBytes() - residentBefore) / 1e6;
  state.counters["peak_growth_MB"] = (quorvane::bench::peakResidentBytes() - residentBefore) / 1e6;
  state.counters["primary_selection"] = QGuiApplication::clipboard()->supportsSelection() ? 1 : 0;
  state.SetLabel("target: under 16 ms, no growth");
}

BENCHMARK(BM_SelectionChangeAfterSelectAll)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FirstCharacterCountAfterSearch(benchmark::State& state) {
  ResultsView& view = shownView();
  QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(&view)->textInterface();
  int count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    view.setSource(millionHits().source());
    state.ResumeTiming();
    count = text->characterCount();
  }
  state.counters["characters"] = count;
  state.SetLabel("target: under 5 ms");
}

BENCHMARK(BM_FirstCharacterCountAfterSearch)->Unit(benchmark::kMillisecond)->Iterations(10);

// The whole text replaced by an edit: range(0) 0 for Ctrl+A and Delete, 1 for Ctrl+A and a paste,
// each timed with the undo that follows it; range(1) 1 with a screen reader listening.
void BM_WholeTextEdited(benchmark::State& state) {
  const bool paste = state.range(0) == 1;
  ResultsView view;
  view.resize(640, 480);
  view.show();
  if (state.range(1) == 1) view.control().setScreenReaderNotices(std::make_shared<ListeningNotices>());
  view.setSource(std::make_shared<UniformSource>(4'000'000));
  QApplication::processEvents();
  QGuiApplication::clipboard()->setText(QStringLiteral("Fireball,30,ElFi Co\nBone Ward,8,Ne"));
  for (auto _ : state) {
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    if (paste) {
      QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    } else {
      QTest::keyClick(&view, Qt::Key_Delete);
    }
    QApplication::processEvents();
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
  }
  state.counters["lines"] = static_cast<double>(view.lineCount());
  state.SetLabel("an edit and its undo; target: under 16 ms each");
}

BENCHMARK(BM_WholeTextEdited)
    ->ArgNames({"paste", "listening"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Pastes kept in the text: range(0) 1 for 20 MB of spell lines, 0 for one line of 10 MB, pasted
// into an empty view, each paste after the last; the resident memory the text keeps for each,
// the clipboard's own copy not counted, against the bytes pasted.
void BM_PasteMemory(benchmark::State& state) {
  const bool manyLines = state.range(0) == 1;
  QString pasted;
  if (manyLines) {
    pasted = spellLines(760'000).join(u'\n');
  } else {
    pasted.fill(u'x', 10'000'000);
  }
  QGuiApplication::clipboard()->setText(pasted);
  ResultsView view;
  view.resize(640, 480);
  view.show();
  view.setSource(std::make_shared<StringListSource>(QStringList()));
  QApplication::processEvents();
  constexpr int kPastes = 3;
  const double before = settledResidentBytes();
  for (auto _ : state) {
    for (int paste = 0; paste < kPastes; ++paste) {
      QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
      QApplication::processEvents();
    }
  }
  const double kept = (settledResidentBytes() - before) / kPastes;
  state.counters["pasted_MB"] = static_cast<double>(pasted.size()) / 1e6;
  state.counters["kept_MB"] = kept / 1e6;
  state.counters["kept/pasted"] = kept / static_cast<double>(pasted.size());
  state.counters["target_kept/pasted"] = 1.5;
}
BENCHMARK(BM_PasteMemory)->ArgName("many_lines")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
