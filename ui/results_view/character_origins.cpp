/*
 * Keeps origins as runs, so characters whose origins follow each other share one entry. Lookups
 * and cuts walk the runs from the front, taking each passed run's length off the position until it
 * falls inside one.
 */
#include "ui/results_view/character_origins.h"

#include <algorithm>

namespace quorvane::ui {

CharacterOrigins CharacterOrigins::run(CharacterOrigin first, qsizetype length) {
  CharacterOrigins origins;
  if (length > 0) origins.runs_.push_back({first, length});
  return origins;
}

CharacterOrigin CharacterOrigins::at(qsizetype position) const {
  for (const Run& run : runs_) {
    if (position < run.length) return run.first.advanced(position);
    position -= run.length;
  }
  return {};
}

CharacterOrigins CharacterOrigins::mid(qsizetype position, qsizetype length) const {
  CharacterOrigins part;
  for (const Run& run : runs_) {
    if (length <= 0) break;
    if (position >= run.length) {
      position -= run.length;
      continue;
    }
    const qsizetype taken = std::min(run.length - position, length);
    part.runs_.push_back({run.first.advanced(position), taken});
    length -= taken;
    position = 0;
  }
  return part;
}

void CharacterOrigins::append(const CharacterOrigins& other) {
  for (const Run& run : other.runs_) {
    // A run that goes on where the last one stops is joined to it: {3, 0} of length 5, then {3, 5}
    // of length 2, become one run of 7.
    if (!runs_.empty() && runs_.back().first.advanced(runs_.back().length) == run.first) {
      runs_.back().length += run.length;
    } else {
      runs_.push_back(run);
    }
  }
}

}  // namespace quorvane::ui
