/*
 * Stores origins as runs whose lengths add up to the number of characters covered; lookups and
 * slices walk them from the front, and joining merges runs that continue each other.
 */
#include "ui/results_view/character_origins.h"

#include "ui/results_view/run_parts.h"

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
  // Past the last character the answer is a default origin: typed, index 0.
  return {};
}

CharacterOrigins CharacterOrigins::mid(qsizetype position, qsizetype length) const {
  CharacterOrigins part;
  forEachPartIn(
      runs_, position, length, [](const Run& run) { return run.length; },
      [&](const Run& run, qsizetype from, qsizetype taken) {
        part.runs_.push_back({run.first.advanced(from), taken});
      });
  return part;
}

void CharacterOrigins::append(const CharacterOrigins& other) {
  for (const Run& run : other.runs_) {
    // A run of three from column 0 and a run from column 3 of the same group become one.
    if (!runs_.empty() && runs_.back().first.advanced(runs_.back().length) == run.first) {
      runs_.back().length += run.length;
    } else {
      runs_.push_back(run);
    }
  }
}

}  // namespace quorvane::ui
