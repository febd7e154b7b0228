// A list loaded beside the window, on the one core the test has, as under `taskset -c 0`: while a
// reload of a list that takes well over half a second runs, every key typed reaches the control
// it was typed into, no frame shows lines the criteria exclude, and the window's thread answers
// at once throughout; a cancelled load ends at once, and what shows its progress never comes back.

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QRadioButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "load_progress_shown.h"
#include "sanitizers.h"
#include "ui/panel.h"
#include "ui/radio_group.h"
#include "ui/results_view/results_view.h"
#include "window_fixture.h"
#include "window_test_main.h"

using namespace quorvane;
using namespace quorvane::test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Lines enough that a reload, ordered on the one core the test has, takes well over half a second.
constexpr int kLines = 3'000'000;
// Every this many lines holds "fire" in its name.
constexpr int kFireEvery = 1000;
constexpr int kFireLines = kLines / kFireEvery;
const QString kSavedFirst = QStringLiteral("Aaa Fire Line,1,ElFi");
// A bound no step of the test comes near; it only keeps a broken window from hanging the test.
constexpr std::chrono::milliseconds kLongest = 120s;

// The list, and with `saved` the list as saved again: one more line with "fire" in its name,
// which sorts before the others.
QByteArray generatedList(bool saved) {
  std::string text;
  text.reserve(std::size_t{kLines} * 24);
  if (saved) text += kSavedFirst.toStdString() + '\n';
  char line[64];
  for (int i = 0; i < kLines; ++i) {
    const int length = i % kFireEvery == 0 ? std::snprintf(line, sizeof line, "Fire Spell %07d,10,ElFi\n", i)
                                           : std::snprintf(line, sizeof line, "Spell %07d,%d,al\n", i, i % 250);
    text.append(line, static_cast<std::size_t>(length));
  }
  return QByteArray::fromStdString(text);
}

const QByteArray& listAsSaved(bool saved) {
  static const QByteArray first = generatedList(false);
  static const QByteArray again = generatedList(true);
  return saved ? again : first;
}

// As editors save: a new file beside the old one, renamed over it.
void replaceFile(const QString& path, const QByteArray& bytes) {
  const QString saved = path + QStringLiteral(".new");
  QFile out(saved);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) qFatal("cannot write a test file");
  out.close();
  if (::rename(QFile::encodeName(saved).constData(), QFile::encodeName(path).constData()) != 0)
    qFatal("cannot rename a test file");
}

QString hitsText(int count) { return QStringLiteral("There were %1 hits").arg(count); }

// Handles events until `done` holds or `timeout` has passed, never sleeping between them, so that
// the wait itself holds up nothing on the window's thread. Returns whether `done` holds.
bool handleEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = kLongest) {
  if (done()) return true;
  QEventLoop loop;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (done()) loop.quit();
  });
  look.start(2);
  QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
  loop.exec();
  return done();
}

// How long a thread of this process has waited, runnable, for a core: the second field of its
// schedstat, in nanoseconds. Nothing where the kernel keeps no such count.
std::optional<std::chrono::nanoseconds> runQueueWait(pid_t thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/schedstat");
  long long running = 0;
  long long waiting = 0;
  if (!(stat >> running >> waiting)) return std::nullopt;
  return std::chrono::nanoseconds(waiting);
}

pid_t currentThread() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// The threads of this process, and how long each has run, in nanoseconds.
std::map<pid_t, long long> threadsRun() {
  std::map<pid_t, long long> run;
  for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    std::ifstream stat("/proc/self/task/" + task.toStdString() + "/schedstat");
    long long running = 0;
    if (stat >> running) run[task.toInt()] = running;
  }
  return run;
}

std::chrono::nanoseconds processCpuTime() {
  timespec time{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
  return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

// The work a load does once it is cancelled: the time the threads it started run after that, the
// threads that were there before it aside. Time the process spends waiting for a core, on a busy
// machine, counts for nothing.
class WorkAfterCancel {
 public:
  // Before the load starts.
  void loadStarts() { before_ = threadsRun(); }
  void cancelled() {
    cancelledAt_ = processCpuTime();
    runAtCancel_ = threadsRun();
  }
  bool loadsThreadsEnded() const {
    for (const auto& [thread, run] : threadsRun()) {
      if (!before_.contains(thread)) return false;
    }
    return true;
  }
  std::chrono::nanoseconds work() const {
    std::chrono::nanoseconds others{};
    const std::map<pid_t, long long> now = threadsRun();
    for (const auto& [thread, run] : now) {
      if (before_.contains(thread) && runAtCancel_.contains(thread))
        others += std::chrono::nanoseconds(run - runAtCancel_.at(thread));
    }
    return processCpuTime() - cancelledAt_ - others;
  }

 private:
  std::map<pid_t, long long> before_;
  std::map<pid_t, long long> runAtCancel_;
  std::chrono::nanoseconds cancelledAt_{};
};

void clickCancel(QWidget& progress) {
  auto* cancel = progress.findChild<QAbstractButton*>();
  QVERIFY(cancel != nullptr);
  QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
  QTest::mouseClick(cancel, Qt::LeftButton);
}

// An open-file dialog that answers `first` at start and is then cancelled, and that tells when it
// is asked.
class AskedDialog : public ui::OpenFileDialog {
 public:
  explicit AskedDialog(QString first) : first_(std::move(first)) {}
  std::optional<QString> choose(const ui::OpenFileSettings&) override {
    asked.push_back(Clock::now());
    if (whenAsked) whenAsked();
    return asked.size() == 1 ? std::optional<QString>(first_) : std::nullopt;
  }
  std::vector<Clock::time_point> asked;
  std::function<void()> whenAsked;

 private:
  QString first_;
};

// The window shown on a generated list of kLines lines, with "fire" typed, Auto-Update ticked and
// both orders of the list worked out, so that nothing of the first load is left to run.
class ShownList {
 public:
  explicit ShownList(std::chrono::milliseconds progressDelay)
      : file_(listAsSaved(false)), dialog_(file_.path()), window_(dialog_, errorBox_, progressDelay) {
    window_.show();
    if (!QTest::qWaitForWindowActive(&window_)) qFatal("the main window did not become active");
    clickCaption(window_.cbAutoUpdate);
    QTest::keyClicks(window_.NameEdit, "fire");
    clickCaption(window_.SortBy->item(1));
    clickCaption(window_.SortBy->item(0));
    if (window_.Statuspanel->text() != hitsText(kFireLines)) qFatal("the list was not searched");
    // Back to the name edit, at the end of its text.
    QTest::mouseClick(window_.NameEdit, Qt::LeftButton, {}, window_.NameEdit->rect().center());
    QTest::keyClick(window_.NameEdit, Qt::Key_End);
  }

  TSpellfm& window() { return window_; }
  TSpellfm* operator->() { return &window_; }
  const RecordingErrorBox& errorBox() const { return errorBox_; }
  QString path() const { return file_.path(); }

  void save() { replaceFile(file_.path(), listAsSaved(true)); }
  // Whether the hits of "fire" on the list as saved again are shown, with their count.
  bool showsTheSavedHits() const {
    return window_.Statuspanel->text() == hitsText(kFireLines + 1) && window_.ResultsMemo->lineText(0) == kSavedFirst;
  }

 private:
  SpellFile file_;
  ScriptedOpenFileDialog dialog_;
  RecordingErrorBox errorBox_;
  TSpellfm window_;
};

// Types into a window from a thread of its own, as the window system hands on what the user types
// whatever the window's thread is doing: an "x", then a Backspace, and again, every `interval`.
class Typist {
 public:
  Typist(QWindow* window, std::chrono::milliseconds interval)
      : thread_(QThread::create([this, window, interval] {
          while (!stopping_) {
            const bool backspace = typed_ % 2 == 1;
            const int key = backspace ? Qt::Key_Backspace : Qt::Key_X;
            const QString text = backspace ? QStringLiteral("\b") : QStringLiteral("x");
            {
              const std::lock_guard lock(mutex_);
              times_.push_back(Clock::now());
            }
            QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
            QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
            ++typed_;
            std::this_thread::sleep_for(interval);
          }
        })) {
    thread_->start();
  }
  ~Typist() { stop(); }

  // Stops typing; the keys typed are all posted by then.
  void stop() {
    stopping_ = true;
    thread_->wait();
  }
  int typed() const { return typed_; }
  std::vector<Clock::time_point> times() {
    const std::lock_guard lock(mutex_);
    return times_;
  }

 private:
  std::atomic<bool> stopping_{false};
  std::atomic<int> typed_{0};
  std::mutex mutex_;
  std::vector<Clock::time_point> times_;
  std::unique_ptr<QThread> thread_;
};

// Counts the keys a line edit has taken: each "x" typed at its end, and each Backspace after it, is
// one edit of its text.
class KeysTaken : public QObject {
 public:
  explicit KeysTaken(QLineEdit* edit) {
    connect(edit, &QLineEdit::textEdited, this, [this] { ++count; });
  }
  int count = 0;
};

// What the window shows of a reload, as seen every few milliseconds on its thread: with
// `indicatorSeen`, a reload whose indicator has gone has shown the new list.
QString reloadStage(ShownList& shown, bool indicatorSeen = false) {
  if (shown.showsTheSavedHits()) return QStringLiteral("the new hits shown");
  const QWidget* indicator = loadIndicator(shown.window());
  if (indicator == nullptr)
    return indicatorSeen ? QStringLiteral("the new list shown") : QStringLiteral("no indicator yet");
  return indicator->findChild<QProgressBar*>()->maximum() == 0 ? QStringLiteral("the indicator shows a wait")
                                                               : QStringLiteral("the indicator shows the reading");
}

// Asks the window's thread every few milliseconds, from a thread of its own, to answer at once,
// and keeps the longest it took to. Time the window's thread spent runnable but waiting for a core,
// as on a busy machine, is the scheduler's and not the window's: it is left out of each answer's
// time, by the thread's own count of it.
class StallProbe {
 public:
  explicit StallProbe(pid_t windowThread) : windowThread_(windowThread), thread_(QThread::create([this] { probe(); })) {
    thread_->start();
  }
  ~StallProbe() { stop(); }
  void stop() {
    stopping_ = true;
    thread_->wait();
  }
  std::chrono::nanoseconds longest() const { return std::chrono::nanoseconds(longest_.load()); }
  int answers() const { return answers_; }

 private:
  // Kept by the question until it is answered, which may be after the probe has stopped.
  struct Answer {
    std::atomic<bool> given = false;
    Clock::time_point at;
    std::chrono::nanoseconds waited{};
  };

  void probe() {
    while (!stopping_) {
      const auto answer = std::make_shared<Answer>();
      QMetaObject::invokeMethod(
          qApp,
          [answer, thread = windowThread_] {
            answer->at = Clock::now();
            answer->waited = runQueueWait(thread).value_or(std::chrono::nanoseconds{});
            answer->given = true;
          },
          Qt::QueuedConnection);
      // Taken once the question is asked, so that a delay of this thread's own does not count: the
      // window's thread's wait for a core first, so that a delay of this thread between the two
      // takes from the time the answer took rather than adding to it.
      const std::chrono::nanoseconds waitedAtQuestion =
          runQueueWait(windowThread_).value_or(std::chrono::nanoseconds{});
      const Clock::time_point asked = Clock::now();
      while (!answer->given && !stopping_) std::this_thread::sleep_for(1ms);
      if (!answer->given) return;
      const auto took = std::chrono::duration_cast<std::chrono::nanoseconds>(answer->at - asked) -
                        (answer->waited - waitedAtQuestion);
      if (took.count() > longest_) longest_ = took.count();
      ++answers_;
      std::this_thread::sleep_for(5ms);
    }
  }

  const pid_t windowThread_;
  std::atomic<bool> stopping_{false};
  std::atomic<long long> longest_{0};
  std::atomic<int> answers_{0};
  std::unique_ptr<QThread> thread_;
};

}  // namespace

class LiveLoadTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(keepToOneCore());
    windowThread_ = currentThread();
  }

  // An "x" and a Backspace are typed in turn every 30 ms from the save until the new hits show:
  // before the load's indicator shows, while it shows the reading and while it shows the wait
  // for the order. Every key reaches the name edit, each search it starts runs on the list shown
  // then, and the last one runs on the new list too.
  void keysTypedAtEveryStageOfAReloadAllReachTheNameEdit_data() {
    QTest::addColumn<int>("progressDelay");
    QTest::addColumn<QStringList>("stagesSeen");
    const QString before = QStringLiteral("no indicator yet");
    const QString shown = QStringLiteral("the new hits shown");
    QTest::newRow("the indicator shows at once")
        << 0
        << QStringList{before, QStringLiteral("the indicator shows the reading"),
                       QStringLiteral("the indicator shows a wait"), shown};
    // The load goes on for a while before the indicator shows.
    QTest::newRow("the indicator shows after 50 ms") << 50 << QStringList{before, shown};
  }
  void keysTypedAtEveryStageOfAReloadAllReachTheNameEdit() {
    QFETCH(int, progressDelay);
    QFETCH(QStringList, stagesSeen);
    ShownList shown{std::chrono::milliseconds(progressDelay)};
    const KeysTaken taken(shown->NameEdit);
    struct Stage {
      QString name;
      Clock::time_point from;
    };
    std::vector<Stage> stages;
    bool indicatorSeen = false;
    QTimer observer;
    QObject::connect(&observer, &QTimer::timeout, [&] {
      // The stages end with the new hits, whatever the keys typed after them show.
      if (stages.back().name == QStringLiteral("the new hits shown")) return;
      indicatorSeen = indicatorSeen || loadIndicator(shown.window()) != nullptr;
      const QString now = reloadStage(shown, indicatorSeen);
      if (now != stages.back().name) stages.push_back({now, Clock::now()});
    });

    shown.save();
    stages.push_back({reloadStage(shown), Clock::now()});
    observer.start(1);
    Typist typist(shown->windowHandle(), 30ms);
    QVERIFY(handleEventsUntil([&] { return stages.back().name == QStringLiteral("the new hits shown"); }));
    typist.stop();
    observer.stop();
    handleEventsUntil([&] { return taken.count == typist.typed(); }, 10s);
    QCOMPARE(taken.count, typist.typed());
    const bool endsOnX = typist.typed() % 2 == 1;
    QCOMPARE(shown->NameEdit->text(), endsOnX ? QStringLiteral("firex") : QStringLiteral("fire"));
    QVERIFY(handleEventsUntil(
        [&] { return endsOnX ? shown->Statuspanel->text() == hitsText(0) : shown.showsTheSavedHits(); }));

    // The reload went through each stage, with keys typed in each until the new list showed.
    QStringList seen;
    for (const Stage& stage : stages) seen << stage.name;
    for (const QString& stage : stagesSeen) QVERIFY2(seen.contains(stage), qPrintable(seen.join(u'|')));
    const std::vector<Clock::time_point> typed = typist.times();
    const auto loading = [](const QString& stage) {
      return stage != "the new list shown" && stage != "the new hits shown";
    };
    for (std::size_t i = 0; i + 1 < stages.size() && loading(stages[i].name); ++i) {
      const auto keys = std::count_if(typed.begin(), typed.end(), [&](Clock::time_point at) {
        return at >= stages[i].from && at < stages[i + 1].from;
      });
      QVERIFY2(keys > 0, qPrintable(QStringLiteral("no key was typed while ") + stages[i].name));
    }
    QVERIFY(shown.errorBox().shown.empty());
  }

  // At start, an "x" and a Backspace are typed in turn into the window that shows the load's
  // progress, from the moment it shows until the load has ended: every key reaches the name edit
  // once the main window shows, the last ones typed as the load ends among them.
  void keysTypedIntoTheProgressWindowAtStartAllReachTheNameEdit() {
    const SpellFile file(listAsSaved(false));
    AskedDialog dialog(file.path());
    RecordingErrorBox errorBox;
    int typed = 0;
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&] {
      QProgressDialog* progress = progressWindow();
      if (progress == nullptr || progress->windowHandle() == nullptr) return;
      const bool backspace = typed % 2 == 1;
      const int key = backspace ? Qt::Key_Backspace : Qt::Key_X;
      const QString text = backspace ? QStringLiteral("\b") : QStringLiteral("x");
      QCoreApplication::postEvent(progress->windowHandle(), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
      QCoreApplication::postEvent(progress->windowHandle(),
                                  new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
      ++typed;
    });
    typist.start(0);
    std::optional<KeysTaken> taken;
    TSpellfm window(dialog, errorBox, 0ms);
    typist.stop();
    taken.emplace(window.NameEdit);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(typed > 2);
    handleEventsUntil([&] { return taken->count == typed; }, 10s);
    QCOMPARE(taken->count, typed);
    QCOMPARE(window.NameEdit->text(), typed % 2 == 1 ? QStringLiteral("x") : QString());
    QCOMPARE(dialog.asked.size(), std::size_t{1});
    QVERIFY(errorBox.shown.empty());
  }

  // Every frame of the results area from the save until the new hits show shows hits of "fire",
  // and the status line their count: the old list's, or the new one's.
  void noFrameOfAReloadShowsLinesTheCriteriaExclude() {
    ShownList shown(0ms);
    QStringList wrongFrames;
    int frames = 0;
    struct FrameCheck : QObject {
      std::function<void()> check;
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) check();
        return false;
      }
    } frameCheck;
    frameCheck.check = [&] {
      ++frames;
      const ui::ResultsView& results = *shown->ResultsMemo;
      const QString status = shown->Statuspanel->text();
      QString wrong;
      if (status != hitsText(static_cast<int>(results.lineCount()))) wrong = status + " over ";
      for (qsizetype line = 0; line < std::min<qsizetype>(results.lineCount(), 5); ++line) {
        const QString text = results.lineText(line);
        if (!text.section(u',', 0, 0).contains(QStringLiteral("fire"), Qt::CaseInsensitive)) wrong += text + " | ";
      }
      if (!wrong.isEmpty()) wrongFrames << wrong + QStringLiteral("(%1 lines)").arg(results.lineCount());
    };
    shown->ResultsMemo->viewport()->installEventFilter(&frameCheck);
    shown.save();
    QVERIFY(handleEventsUntil([&] { return shown.showsTheSavedHits(); }));
    // A frame that would come after.
    QTest::qWait(300);
    QVERIFY2(wrongFrames.isEmpty(), qPrintable(wrongFrames.join(QStringLiteral("; "))));
    QVERIFY(frames > 0);
    QVERIFY(shown.errorBox().shown.empty());
  }

  // Cancelled while it reads the file or waits for its order, a load does less than 100 ms of
  // work on the one core before its threads have ended, and what showed its progress never comes
  // back: at start the dialog asks again at once, beside the window the list shown stays.
  void aCancelledLoadStopsAtOnceAndItsProgressNeverComesBack_data() {
    QTest::addColumn<bool>("atStart");
    QTest::addColumn<bool>("waitingForTheOrder");
    QTest::newRow("at start, while it reads") << true << false;
    QTest::newRow("beside the window, while it reads") << false << false;
    QTest::newRow("beside the window, while it waits for the order") << false << true;
  }
  void aCancelledLoadStopsAtOnceAndItsProgressNeverComesBack() {
    QFETCH(bool, atStart);
    QFETCH(bool, waitingForTheOrder);
    WorkAfterCancel work;
    std::optional<ProgressShown> shownAgain;
    Clock::time_point clicked;
    std::optional<std::chrono::nanoseconds> waitedAtClick;
    std::optional<ShownList> shown;
    if (atStart) {
      const SpellFile file(listAsSaved(false));
      AskedDialog dialog(file.path());
      dialog.whenAsked = [&] {
        if (dialog.asked.size() == 1) work.loadStarts();
      };
      RecordingErrorBox errorBox;
      QTimer poll;
      QObject::connect(&poll, &QTimer::timeout, [&] {
        QProgressDialog* progress = progressWindow();
        if (progress == nullptr) return;
        poll.stop();
        work.cancelled();
        clicked = Clock::now();
        waitedAtClick = runQueueWait(windowThread_);
        clickCancel(*progress);
        QVERIFY(progressWindow() == nullptr);
        shownAgain.emplace();
      });
      poll.start(1);
      TSpellfm window(dialog, errorBox, 0ms);
      QVERIFY(window.startCancelled());
      QCOMPARE(dialog.asked.size(), std::size_t{2});
      QVERIFY(errorBox.shown.empty());
      // The dialog came back within 100 ms of the window's thread's time (longer under a
      // sanitizer, which slows the program's own work).
      const auto back = std::chrono::duration_cast<std::chrono::nanoseconds>(dialog.asked.back() - clicked) -
                        (runQueueWait(windowThread_).value_or(0ns) - waitedAtClick.value_or(0ns));
      QVERIFY2(back < 100ms * quorvane::test::kSanitizerSlowdown,
               qPrintable(QStringLiteral("the dialog came back after %1 ms").arg(back.count() / 1'000'000)));
    } else {
      shown.emplace(0ms);
      const QString stage = waitingForTheOrder ? QStringLiteral("the indicator shows a wait")
                                               : QStringLiteral("the indicator shows the reading");
      work.loadStarts();
      shown->save();
      QVERIFY(handleEventsUntil([&] { return reloadStage(*shown) == stage; }));
      work.cancelled();
      clickCancel(*loadIndicator(shown->window()));
      QVERIFY(loadIndicator(shown->window()) == nullptr);
      shownAgain.emplace();
    }
    QVERIFY(shownAgain);
    QVERIFY(handleEventsUntil([&] { return work.loadsThreadsEnded(); }, 10s));
    const auto worked = std::chrono::duration_cast<std::chrono::milliseconds>(work.work());
    qInfo("after the cancel the load worked %lld ms", static_cast<long long>(worked.count()));
    QVERIFY2(worked < 100ms * quorvane::test::kSanitizerSlowdown,
             qPrintable(QStringLiteral("the load worked on for %1 ms").arg(worked.count())));
    QTest::qWait(300);
    QCOMPARE(shownAgain->count, 0);
    if (shown) {
      QCOMPARE(shown->window().Statuspanel->text(), hitsText(kFireLines));
      QCOMPARE(shown->window().ResultsMemo->lineText(0), QStringLiteral("Fire Spell 0000000,10,ElFi"));
      QVERIFY(shown->errorBox().shown.empty());
    }
  }

  // From the save until the new hits show, the window's thread answers every question within
  // 50 ms, time it waited for the core aside (longer under a sanitizer, which slows the program's
  // own work).
  void theWindowAnswersWithin50msThroughoutAReload() {
    if (!runQueueWait(windowThread_)) QSKIP("the kernel keeps no count of the time threads wait for a core");
    ShownList shown(ui::LoadProgressWindow::kDelay);
    // Saved as another program would save it, before the window is asked anything.
    shown.save();
    const Clock::time_point saved = Clock::now();
    StallProbe probe(windowThread_);
    QVERIFY(handleEventsUntil([&] { return shown.showsTheSavedHits(); }));
    probe.stop();
    const auto reload = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - saved);
    const auto longest = std::chrono::duration_cast<std::chrono::milliseconds>(probe.longest());
    qInfo("the reload took %lld ms; the window's thread answered %d times, the slowest in %lld ms",
          static_cast<long long>(reload.count()), probe.answers(), static_cast<long long>(longest.count()));
    QVERIFY2(reload > 500ms, "the reload went by too fast to tell");
    QVERIFY2(longest < 50ms * quorvane::test::kSanitizerSlowdown,
             qPrintable(QStringLiteral("the window's thread took %1 ms to answer").arg(longest.count())));
  }

 private:
  pid_t windowThread_ = 0;
};

QUORVANE_WINDOW_TEST_MAIN(LiveLoadTest)
#include "live_load_test.moc"
