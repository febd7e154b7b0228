// How long the main window takes to show a search's hits, beside the toolkit's own floor: one bare
// setPlainText of the same text into a plain text edit of the same size and wrapping.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <map>
#include <memory>

#include "WindowFixture.h"
#include "spell_file_generator.h"
#include "ui/SpinEdit.h"
#include "window/Main.h"

namespace {

using quorvane::TSpellfm;

// Delivers what is pending, painting included, as the event loop does after a handler.
void settle() { QApplication::processEvents(); }

// The main window on a generated spell file, with bounds that let every line through.
class StartedWindow {
 public:
  explicit StartedWindow(std::size_t lineCount)
      : file_(QByteArray::fromStdString(quorvane::bench::generateSpellFile(lineCount))),
        dialog_(file_.path()),
        window_(dialog_, errorBox_) {
    window_.MaxPoints->setValue(100000);
    window_.show();
    window_.Button1->click();
    settle();
  }
  TSpellfm& window() { return window_; }

 private:
  quorvane::test::SpellFile file_;
  quorvane::test::ScriptedOpenFileDialog dialog_;
  quorvane::test::RecordingErrorBox errorBox_;
  TSpellfm window_;
};

StartedWindow& startedWindow(std::size_t lineCount) {
  static std::map<std::size_t, std::unique_ptr<StartedWindow>> windows;
  auto& started = windows[lineCount];
  if (!started) started = std::make_unique<StartedWindow>(lineCount);
  return *started;
}

void BM_RefillAll(benchmark::State& state) {
  TSpellfm& window = startedWindow(static_cast<std::size_t>(state.range(0))).window();
  for (auto _ : state) {
    window.Button1->click();
    settle();
  }
  state.counters["lines"] = static_cast<double>(window.ResultsMemo->blockCount());
}

void BM_ToolkitFloor(benchmark::State& state) {
  TSpellfm& window = startedWindow(static_cast<std::size_t>(state.range(0))).window();
  const QString text = window.ResultsMemo->toPlainText();
  QPlainTextEdit plain;
  plain.setFont(window.ResultsMemo->font());
  plain.setLineWrapMode(window.ResultsMemo->lineWrapMode());
  plain.setHorizontalScrollBarPolicy(window.ResultsMemo->horizontalScrollBarPolicy());
  plain.setVerticalScrollBarPolicy(window.ResultsMemo->verticalScrollBarPolicy());
  plain.resize(window.ResultsMemo->size());
  plain.show();
  settle();
  for (auto _ : state) {
    plain.setPlainText(text);
    settle();
  }
  state.counters["lines"] = static_cast<double>(plain.blockCount());
}

BENCHMARK(BM_RefillAll)->Arg(16000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToolkitFloor)->Arg(16000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
