#include "reload_rounds.h"

#include <unistd.h>

#include <QFile>
#include <QTest>
#include <array>
#include <thread>

#include "answer_probe.h"
#include "fake_input.h"
#include "figures.h"

namespace quorvane::bench {
namespace {

constexpr std::array<char, kKeysTyped> kKeys = {'w', 'x', 'y', 'z'};
// The list is taken to be shown once nothing has been painted for this long and the status line
// gives its count.
constexpr auto kSettled = std::chrono::seconds(3);
constexpr auto kReloadWithin = std::chrono::minutes(3);

QString countText(std::size_t count) { return QStringLiteral("There were %1 hits").arg(count); }

double milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// Puts `from` in the place of `shown` as an editor saves: a new file renamed over the old one.
// The new file is a hard link of `from`, which is written once.
bool save(const QString& from, const QString& shown) {
  const QByteArray target = QFile::encodeName(shown);
  const QByteArray written = target + ".new";
  (void)unlink(written.constData());
  return link(QFile::encodeName(from).constData(), written.constData()) == 0 &&
         rename(written.constData(), target.constData()) == 0;
}

bool waitForCount(ProgramWindow& window, std::size_t count) {
  return QTest::qWaitFor([&] { return window.statusText() == countText(count); },
                         static_cast<int>(std::chrono::milliseconds(kReloadWithin).count()));
}

struct ResultsFrame {
  Clock::time_point at;
  QByteArray pixels;
};

// Every paint of the results area from now until the window has settled, with the status line
// giving `count`.
std::vector<ResultsFrame> framesUntilSettled(ProgramWindow& window, std::size_t count,
                                             const std::function<void(Clock::time_point)>& meanwhile) {
  std::vector<ResultsFrame> frames;
  WindowPaints& paints = window.paints();
  const QRect results = window.layout().results;
  const Clock::time_point giveUp = Clock::now() + kReloadWithin;
  Clock::time_point lastPaint = Clock::now();
  while (Clock::now() < giveUp) {
    meanwhile(Clock::now());
    // The name edit's caret blinks: only the results and the status line count.
    const std::optional<Paint> paint =
        paints.next(results.united(window.layout().statusLine),
                    std::min(lastPaint + kSettled, Clock::now() + std::chrono::milliseconds(10)));
    if (paint) {
      lastPaint = paint->at;
      if (paint->area.intersects(results)) frames.push_back({paint->at, paints.pixels(results)});
    } else if (Clock::now() >= lastPaint + kSettled && window.statusText() == countText(count)) {
      break;
    }
  }
  return frames;
}

}  // namespace

ReloadRounds reloadRounds(test::AtspiSession& session, const QString& program, const WindowLayout& layout,
                          const SpellListFiles& files, int saves, const QString& framesFolder, const QString& label) {
  ReloadRounds rounds;
  const QString shown = QStringLiteral("%1/shown-%2.txt").arg(QFileInfo(files.list).path()).arg(files.lines);
  std::array<QString, 2> versions = {files.list, files.listWithOneMore};
  const std::size_t fireCount = hitCount(files.list, "fire", 250);
  const std::array<std::size_t, 2> fireCounts = {fireCount, hitCount(files.listWithOneMore, "fire", 250)};
  const std::string typedName = "fire" + std::string(kKeys.begin(), kKeys.end());
  const std::array<std::size_t, 2> typedCounts = {hitCount(files.list, typedName, 250),
                                                  hitCount(files.listWithOneMore, typedName, 250)};
  if (!save(versions[0], shown)) {
    rounds.failure = QStringLiteral("cannot write ") + shown;
    return rounds;
  }
  FakeInput input(session.environment().value(QStringLiteral("DISPLAY")));
  ProgramWindow window(session, program, shown, layout);
  if (!window.failure().isEmpty() || !input.failure().isEmpty()) {
    rounds.failure = window.failure() + input.failure();
    return rounds;
  }
  input.focus(window.window());
  input.click(window.screenPoint(layout.autoUpdate));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  input.click(window.screenPoint(layout.nameEdit));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  input.type(QStringLiteral("fire"));
  if (!waitForCount(window, fireCounts[0])) {
    rounds.failure = QStringLiteral("the count of \"fire\" did not come");
    return rounds;
  }
  const test::AccessibleRef statusLine = window.statusLine();
  for (int saveNumber = 1; saveNumber <= saves; ++saveNumber) {
    const std::size_t version = static_cast<std::size_t>(saveNumber % 2);
    Reload reload;
    reload.typing = saveNumber % 2 == 0;
    reload.loadAverage = loadAverage();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    WindowPaints& paints = window.paints();
    const QByteArray oldHits = paints.pixels(layout.results);
    const AnswerProbe probe(session.accessibilityAddress(), statusLine);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::size_t expectedCount = reload.typing ? typedCounts[version] : fireCounts[version];
    paints.forget();
    const Clock::time_point saved = Clock::now();
    if (!save(versions[version], shown)) {
      rounds.failure = QStringLiteral("cannot write ") + shown;
      return rounds;
    }
    std::size_t keysSent = 0;
    const auto typeOnTime = [&](Clock::time_point now) {
      if (!reload.typing || keysSent == kKeys.size()) return;
      if (now - saved >= std::chrono::duration<double>(kKeysAfterSeconds[keysSent])) {
        input.press(static_cast<FakeInput::Keysym>(kKeys[keysSent]));
        ++keysSent;
      }
    };
    std::vector<ResultsFrame> frames;
    // Typing, the count of what was typed is the same on both lists: the keys are all sent first.
    while (reload.typing && keysSent < kKeys.size()) {
      std::vector<ResultsFrame> more = framesUntilSettled(window, expectedCount, typeOnTime);
      frames.insert(frames.end(), more.begin(), more.end());
    }
    std::vector<ResultsFrame> rest = framesUntilSettled(window, expectedCount, typeOnTime);
    frames.insert(frames.end(), rest.begin(), rest.end());
    const QByteArray newHits = paints.pixels(layout.results);
    reload.countRight = window.statusText() == countText(expectedCount);
    for (const ResultsFrame& frame : frames) {
      ++reload.frames;
      if (frame.pixels == newHits && !reload.toNewHitsMs) reload.toNewHitsMs = milliseconds(frame.at - saved);
      if (!reload.typing && frame.pixels != oldHits && frame.pixels != newHits) {
        ++reload.wrongFrames;
        // A picture of the frame, for a look at what it showed.
        const QImage picture(reinterpret_cast<const uchar*>(frame.pixels.constData()), layout.results.width(),
                             layout.results.height(), layout.results.width() * 4, QImage::Format_RGB32);
        picture.save(QStringLiteral("%1/%2-%3-lines-save-%4-at-%5-ms.png")
                         .arg(framesFolder, label)
                         .arg(files.lines)
                         .arg(saveNumber)
                         .arg(static_cast<int>(milliseconds(frame.at - saved))));
      }
    }
    // The reload is over by the last paint of the results, however its keys went.
    const Clock::time_point lastFrame = frames.empty() ? Clock::now() : frames.back().at;
    reload.longestStallMs = milliseconds(probe.longestWait(saved, lastFrame));
    reload.stallBeforeMs = milliseconds(probe.longestWait(saved - std::chrono::milliseconds(400), saved));
    if (reload.typing) {
      const QString typed = window.nameText();
      for (std::size_t key = 0; key < kKeys.size(); ++key)
        reload.keysArrived[key] = typed.contains(QLatin1Char(kKeys[key]));
      // Back to "fire" on the new list, for the next save.
      for (int extra = 0; extra < typed.size() - 4; ++extra) input.press(FakeInput::kBackSpace);
      if (!waitForCount(window, fireCounts[version])) {
        rounds.failure = QStringLiteral("the count of \"fire\" did not come back");
        rounds.reloads.push_back(reload);
        return rounds;
      }
    }
    rounds.reloads.push_back(reload);
  }
  return rounds;
}

}  // namespace quorvane::bench
