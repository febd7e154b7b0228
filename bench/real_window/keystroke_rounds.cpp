#include "keystroke_rounds.h"

#include <QTest>
#include <functional>
#include <thread>

#include "fake_input.h"
#include "figures.h"

namespace quorvane::bench {
namespace {

constexpr std::array<const char*, 8> kTyped = {"f", "fi", "fir", "fire", "fir", "fi", "f", ""};
constexpr auto kPaintWithin = std::chrono::minutes(2);

QString countText(std::size_t count) { return QStringLiteral("There were %1 hits").arg(count); }

// Sends `input` and times it to the paint of the search's count in the status line; a count the
// same as the last one paints nothing there, and then the time is to the results area's paint of
// the search's hits. Then asks the status line's text, which is to be `expected`, and whether the
// line still shows what was timed.
Keystroke timeToCount(ProgramWindow& window, std::string what, const std::function<void()>& input,
                      std::size_t expected) {
  Keystroke keystroke{std::move(what), std::nullopt, false, false};
  WindowPaints& paints = window.paints();
  const QRect status = window.layout().statusLine;
  const QByteArray before = paints.pixels(status);
  keystroke.sameCount = window.statusText() == countText(expected);
  paints.forget();
  const Clock::time_point sent = Clock::now();
  input();
  const std::optional<Paint> painted = keystroke.sameCount ? paints.next(window.layout().results, sent + kPaintWithin)
                                                           : paints.nextChange(status, before, sent + kPaintWithin);
  if (!painted) return keystroke;
  keystroke.milliseconds = std::chrono::duration<double, std::milli>(painted->at - sent).count();
  const QByteArray timed = paints.pixels(status);
  // The text as a screen reader reads it once the search is over, which may take longer than its
  // first paint when that was not the count.
  (void)QTest::qWaitFor([&] { return window.statusText() == countText(expected); },
                        static_cast<int>(std::chrono::milliseconds(kPaintWithin).count()));
  keystroke.countRight = window.statusText() == countText(expected) && paints.pixels(status) == timed;
  return keystroke;
}

// Clicks `control` and waits for its paint: the toolkit may take the keys sent next before a click
// sent just before them.
void clickAndWait(FakeInput& input, ProgramWindow& window, const QRect& control) {
  const QByteArray before = window.paints().pixels(control);
  input.click(window.screenPoint(control));
  (void)window.paints().nextChange(control, before, Clock::now() + kPaintWithin);
}

void beginSearching(FakeInput& input, ProgramWindow& window) {
  input.focus(window.window());
  clickAndWait(input, window, window.layout().autoUpdate);
}

}  // namespace

ExpectedCounts expectedCounts(const SpellListFiles& files) {
  ExpectedCounts counts;
  for (const char* typed : kTyped) counts.typing.push_back(hitCount(files.list, typed, 250));
  counts.everyLine = hitCount(files.list, "", 300);
  counts.pointsOrder = counts.typing.back();
  return counts;
}

std::vector<std::string> keystrokeNames() {
  return {"first key \"f\" after the load",
          "typing on: \"fi\"",
          "typing on: \"fir\"",
          "typing on: \"fire\"",
          "Backspace to \"fir\"",
          "Backspace to \"fi\"",
          "Backspace to \"f\"",
          "Backspace to \"\"",
          "every line (Max 300, Start Search)",
          "Points order after the load"};
}

KeystrokeRound keystrokeRound(test::AtspiSession& session, const QString& program, const WindowLayout& layout,
                              const SpellListFiles& files, const ExpectedCounts& expected,
                              std::chrono::milliseconds keyGap) {
  KeystrokeRound round;
  round.loadAverage = loadAverage();
  const std::vector<std::string> names = keystrokeNames();
  FakeInput input(session.environment().value(QStringLiteral("DISPLAY")));
  if (!input.failure().isEmpty()) {
    round.failure = input.failure();
    return round;
  }
  {
    ProgramWindow window(session, program, files.list, layout);
    if (!window.failure().isEmpty()) {
      round.failure = window.failure();
      return round;
    }
    beginSearching(input, window);
    clickAndWait(input, window, layout.nameEdit);
    for (std::size_t step = 0; step < kTyped.size(); ++step) {
      const bool typing = step < 4;
      if (step > 0) std::this_thread::sleep_for(keyGap);
      round.keystrokes.push_back(timeToCount(
          window, names[step],
          [&] {
            if (typing) {
              input.type(QString::fromLatin1(&kTyped[step][step], 1));
            } else {
              input.press(FakeInput::kBackSpace);
            }
          },
          expected.typing[step]));
      if (step == 0) round.peakAfterFirstSearch = window.peakBytes();
    }
    clickAndWait(input, window, layout.maxPoints);
    input.press('a', FakeInput::kControl);
    input.type(QStringLiteral("300"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    round.keystrokes.push_back(timeToCount(
        window, names[kTyped.size()], [&] { input.click(window.screenPoint(layout.startSearch)); },
        expected.everyLine));
    round.peakAtEnd = window.peakBytes();
  }
  ProgramWindow window(session, program, files.list, layout);
  if (!window.failure().isEmpty()) {
    round.failure = window.failure();
    return round;
  }
  beginSearching(input, window);
  round.keystrokes.push_back(timeToCount(
      window, names.back(), [&] { input.click(window.screenPoint(layout.pointsOrder)); }, expected.pointsOrder));
  return round;
}

}  // namespace quorvane::bench
