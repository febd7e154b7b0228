// Cancelling the load of a generated list of forty million lines, about 1 GB, read from disk, on
// the cores the run is given: run it under `taskset -c 0` for the figures on one core. Each case
// clicks Cancel at one stage of the load and reports, from the click:
//
// - load_ended_ms: until every thread the load started has ended, the one that lets go of what it
//   had read and indexed last;
// - back_ms: until the dialog asks again (at start), or until the window's thread, with the list
//   it shows, handles the next event (beside the window);
// - progress_again: how many times what shows the load's progress showed after the click.
//
// Each figure is the mean over the iterations; each iteration's own figures go to the error output.

#include <benchmark/benchmark.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "load_progress_shown.h"
#include "spell_file_generator.h"
#include "window/main.h"
#include "window_fixture.h"

namespace {

using quorvane::TSpellfm;
using quorvane::test::loadIndicator;
using quorvane::test::ProgressShown;
using quorvane::test::progressWindow;
using quorvane::test::RecordingErrorBox;
using quorvane::test::SpellFile;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::size_t kLineCount = 40'000'000;
// How far the load has come, of 1000, when Cancel is clicked while it reads and while it indexes.
constexpr int kWhileItReads = 250;
constexpr int kWhileItIndexes = 750;

const SpellFile& hugeFile() {
  static const SpellFile file(QByteArray::fromStdString(quorvane::bench::generateSpellFile(kLineCount)));
  return file;
}

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// The name a thread of the process carries.
QByteArray threadName(pid_t thread) {
  QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(thread));
  return comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
}

std::set<pid_t> threadsOfTheProcess() {
  std::set<pid_t> threads;
  for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    threads.insert(task.toInt());
  return threads;
}

// The names of the threads a load starts: its own beside the window, those that index the lines,
// work out their orders and sort them, and those of the new list's search.
bool isALoadsThread(const QByteArray& name) {
  return name == "list load" || name == "load" || name == "orders" || name == "sort" || name == "search";
}

// Watches, from a thread of its own, for every thread a load started to have ended.
class ThreadsEnded {
 public:
  explicit ThreadsEnded(std::set<pid_t> before) : before_(std::move(before)) {}
  ~ThreadsEnded() {
    if (watcher_.joinable()) watcher_.join();
  }
  void startWatching() {
    watcher_ = std::thread([this] {
      const auto self = static_cast<pid_t>(::syscall(SYS_gettid));
      for (const Clock::time_point giveUp = Clock::now() + 60s; Clock::now() < giveUp;) {
        bool ended = true;
        for (const pid_t thread : threadsOfTheProcess()) {
          ended = ended && (thread == self || before_.contains(thread) || !isALoadsThread(threadName(thread)));
        }
        if (ended) {
          at_ = Clock::now();
          return;
        }
        std::this_thread::sleep_for(500us);
      }
    });
  }
  Clock::time_point at() {
    if (watcher_.joinable()) watcher_.join();
    return at_;
  }

 private:
  const std::set<pid_t> before_;
  std::thread watcher_;
  Clock::time_point at_{};
};

void clickCancel(QWidget& progress) { QTest::mouseClick(progress.findChild<QAbstractButton*>(), Qt::LeftButton); }

// An open-file dialog that answers the huge file the first time, then is cancelled, and tells
// when it was asked.
class AskedDialog : public quorvane::ui::OpenFileDialog {
 public:
  explicit AskedDialog(std::optional<QString> first) : first_(std::move(first)) {}
  std::optional<QString> choose(const quorvane::ui::OpenFileSettings&) override {
    asked.push_back(Clock::now());
    return asked.size() == 1 ? first_ : answerLater;
  }
  std::vector<Clock::time_point> asked;
  std::optional<QString> answerLater;

 private:
  std::optional<QString> first_;
};

struct Cancelled {
  double loadEnded = 0;
  double back = 0;
  int progressAgain = 0;
};

void report(benchmark::State& state, const char* what, const std::vector<Cancelled>& runs) {
  Cancelled mean;
  for (const Cancelled& run : runs) {
    std::fprintf(stderr, "%s %lld: load ended %.1f ms, back %.1f ms, progress shown again %d times\n", what,
                 static_cast<long long>(state.range(0)), run.loadEnded, run.back, run.progressAgain);
    mean.loadEnded += run.loadEnded / static_cast<double>(runs.size());
    mean.back += run.back / static_cast<double>(runs.size());
    mean.progressAgain += run.progressAgain;
  }
  state.counters["load_ended_ms"] = mean.loadEnded;
  state.counters["back_ms"] = mean.back;
  state.counters["progress_again"] = mean.progressAgain;
  state.counters["target_load_ended_ms"] = 100;
  state.counters["target_back_ms"] = 100;
  state.counters["target_progress_again"] = 0;
}

// At start: the progress window shows at once; Cancel is clicked once it shows `atStep` of 1000.
void BM_CancelAtStart(benchmark::State& state) {
  const auto atStep = static_cast<int>(state.range(0));
  hugeFile();
  std::vector<Cancelled> runs;
  for (auto _ : state) {
    AskedDialog dialog(hugeFile().path());
    RecordingErrorBox errorBox;
    ThreadsEnded ended(threadsOfTheProcess());
    std::optional<ProgressShown> shownAgain;
    Clock::time_point clicked;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QProgressDialog* progress = progressWindow();
      if (progress == nullptr || progress->value() < atStep || shownAgain) return;
      poll.stop();
      ended.startWatching();
      clicked = Clock::now();
      clickCancel(*progress);
      shownAgain.emplace();
    });
    poll.start(0);
    const TSpellfm window(dialog, errorBox, 0ms);
    if (!window.startCancelled() || dialog.asked.size() != 2) state.SkipWithError("the load was not cancelled");
    QTest::qWait(300);
    runs.push_back({millisecondsBetween(clicked, ended.at()), millisecondsBetween(clicked, dialog.asked.back()),
                    shownAgain ? shownAgain->count : -1});
  }
  report(state, "cancelled at start at step", runs);
}

// Beside the window, which shows a small list: the huge one opened with Ctrl+O, its indicator
// shown at once; Cancel is clicked while it reads (`waitingForTheOrder` 0), at `kWhileItReads` of
// its reading, or once it waits for its order (1).
void BM_CancelBesideTheWindow(benchmark::State& state) {
  const bool waitingForTheOrder = state.range(0) == 1;
  hugeFile();
  const SpellFile small;
  std::vector<Cancelled> runs;
  for (auto _ : state) {
    AskedDialog dialog(small.path());
    dialog.answerLater = hugeFile().path();
    RecordingErrorBox errorBox;
    TSpellfm window(dialog, errorBox, 0ms);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) state.SkipWithError("the window did not show");
    QTest::qWait(100);
    ThreadsEnded ended(threadsOfTheProcess());
    QTest::keyClick(window.NameEdit, Qt::Key_O, Qt::ControlModifier);
    const auto atTheStage = [&] {
      const QWidget* indicator = loadIndicator(window);
      if (indicator == nullptr) return false;
      const auto* bar = indicator->findChild<QProgressBar*>();
      return waitingForTheOrder ? bar->maximum() == 0 : bar->value() * 1000 >= kWhileItReads * bar->maximum();
    };
    if (!QTest::qWaitFor(atTheStage, 120'000)) state.SkipWithError("the load did not reach the stage");
    ended.startWatching();
    const Clock::time_point clicked = Clock::now();
    clickCancel(*loadIndicator(window));
    std::atomic<bool> answered = false;
    Clock::time_point back;
    QMetaObject::invokeMethod(
        &window,
        [&] {
          back = Clock::now();
          answered = true;
        },
        Qt::QueuedConnection);
    const ProgressShown shownAgain;
    if (!QTest::qWaitFor([&] { return answered.load(); }, 10'000)) state.SkipWithError("the window did not answer");
    QTest::qWait(300);
    runs.push_back({millisecondsBetween(clicked, ended.at()), millisecondsBetween(clicked, back), shownAgain.count});
  }
  report(state, "cancelled beside the window, waiting for the order", runs);
}

BENCHMARK(BM_CancelAtStart)
    ->ArgName("cancelled_at_step_of_1000")
    ->Arg(kWhileItReads)
    ->Arg(kWhileItIndexes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_CancelBesideTheWindow)
    ->ArgName("waiting_for_the_order")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
