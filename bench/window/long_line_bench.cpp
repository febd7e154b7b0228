// One pasted line of 50 MB, with spaces and without: the paste with its repaint, a page down,
// a jump to the line's other end and a typed character in its middle, each repainted, beside the
// target of 100 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "ui/results_view/results_view.h"

namespace {

using quorvane::ui::ResultsView;
using quorvane::ui::TextPosition;

constexpr qsizetype kLength = 50'000'000;
constexpr const char* kTarget = "target: under 100 ms";

QString longLine(bool withSpaces) {
  const QString word = withSpaces ? QStringLiteral("Fireball ") : QStringLiteral("Fireball");
  QString text;
  text.reserve(kLength);
  while (text.size() < kLength) text += word;
  text.resize(kLength);
  return text;
}

void labelled(benchmark::State& state, bool withSpaces) {
  state.SetLabel(QStringLiteral("%1, %2").arg(withSpaces ? "with spaces" : "no spaces", kTarget).toStdString());
}

// A shown view that holds the pasted line.
struct PastedView {
  explicit PastedView(bool withSpaces) {
    view.resize(640, 480);
    view.show();
    QApplication::clipboard()->setText(longLine(withSpaces));
    QApplication::processEvents();
  }
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(&view, key, modifiers);
    view.viewport()->repaint();
  }
  ResultsView view;
};

void BM_LongLinePaste(benchmark::State& state) {
  const bool withSpaces = state.range(0) != 0;
  PastedView pasted(withSpaces);
  for (auto _ : state) {
    pasted.key(Qt::Key_V, Qt::ControlModifier);
    state.PauseTiming();
    pasted.key(Qt::Key_Z, Qt::ControlModifier);
    state.ResumeTiming();
  }
  labelled(state, withSpaces);
}

void BM_LongLinePageDown(benchmark::State& state) {
  const bool withSpaces = state.range(0) != 0;
  PastedView pasted(withSpaces);
  pasted.key(Qt::Key_V, Qt::ControlModifier);
  pasted.key(Qt::Key_Home, Qt::ControlModifier);
  for (auto _ : state) pasted.key(Qt::Key_PageDown);
  labelled(state, withSpaces);
}

// Ctrl+Home and Ctrl+End in turn, each from the other end of the line.
void BM_LongLineJumpToOtherEnd(benchmark::State& state) {
  const bool withSpaces = state.range(0) != 0;
  PastedView pasted(withSpaces);
  pasted.key(Qt::Key_V, Qt::ControlModifier);
  bool atEnd = true;
  for (auto _ : state) {
    pasted.key(atEnd ? Qt::Key_Home : Qt::Key_End, Qt::ControlModifier);
    atEnd = !atEnd;
  }
  labelled(state, withSpaces);
}

void BM_LongLineKeystrokeInMiddle(benchmark::State& state) {
  const bool withSpaces = state.range(0) != 0;
  PastedView pasted(withSpaces);
  pasted.key(Qt::Key_V, Qt::ControlModifier);
  pasted.view.control().setTextCursorPosition({0, kLength / 2});
  for (auto _ : state) pasted.key(Qt::Key_X);
  labelled(state, withSpaces);
}

BENCHMARK(BM_LongLinePaste)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LongLinePageDown)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_LongLineJumpToOtherEnd)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LongLineKeystrokeInMiddle)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
