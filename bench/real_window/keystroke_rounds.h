#pragma once

#include <QString>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "atspi_session.h"
#include "program_window.h"
#include "spell_list_files.h"

namespace quorvane::bench {

// One keystroke (or click) of the rounds, the count the status line is to show after it, and
// the time from the key sent to that count's paint.
struct Keystroke {
  std::string what;
  std::optional<double> milliseconds;
  bool countRight = false;
  // The count was the one shown before, so that the time is to the results area's paint.
  bool sameCount = false;
};

// One round of one program on one list: two starts, one typed into with Auto-Update ticked
// (the first key right after the load, typing on, Backspace to nothing, then Max 300 and Start
// Search), one switched to points order right after the load; and the program's memory peak
// after the load and the first search, and at the end of the typing.
struct KeystrokeRound {
  std::vector<Keystroke> keystrokes;
  double peakAfterFirstSearch = 0;
  double peakAtEnd = 0;
  double loadAverage = 0;
  QString failure;
};

// The counts the round's keystrokes are to show, worked out once for a list.
struct ExpectedCounts {
  std::vector<std::size_t> typing;  // after "f", "fi", "fir", "fire", "fir", "fi", "f", ""
  std::size_t everyLine = 0;        // "" with Max 300
  std::size_t pointsOrder = 0;      // "" with Max 250
};
ExpectedCounts expectedCounts(const SpellListFiles& files);

// The names of the round's keystrokes, in order.
std::vector<std::string> keystrokeNames();

// Each key after the first comes `keyGap` after the paint of the one before.
KeystrokeRound keystrokeRound(test::AtspiSession& session, const QString& program, const WindowLayout& layout,
                              const SpellListFiles& files, const ExpectedCounts& expected,
                              std::chrono::milliseconds keyGap);

}  // namespace quorvane::bench
