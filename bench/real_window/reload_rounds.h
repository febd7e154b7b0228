#pragma once

#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "atspi_session.h"
#include "program_window.h"
#include "spell_list_files.h"

namespace quorvane::bench {

// One save of the list shown, with "fire" typed and Auto-Update ticked: the file written anew
// and renamed over the one shown, alternately with one line more and without it, so that the
// hits of "fire" on screen change.
// Keys typed during a reload, at these seconds after the save.
inline constexpr std::size_t kKeysTyped = 4;
inline constexpr std::array<double, kKeysTyped> kKeysAfterSeconds = {0.1, 0.7, 1.2, 2.2};

struct Reload {
  // Whether keys were typed during the reload, and which of them reached the name edit.
  bool typing = false;
  std::array<bool, kKeysTyped> keysArrived{};
  // The paints of the results area from the save to the new hits: how many, and how many showed
  // neither the old hits nor the new ones.
  int frames = 0;
  int wrongFrames = 0;
  // From the save to the new hits' paint, when they came.
  std::optional<double> toNewHitsMs;
  // The longest wait for an answer of the window's thread during the reload, and in the moment
  // before the save.
  double longestStallMs = 0;
  double stallBeforeMs = 0;
  bool countRight = false;
  double loadAverage = 0;
};

struct ReloadRounds {
  std::vector<Reload> reloads;
  QString failure;
};

// Starts `program` on a copy of the list, types "fire" and saves the list `saves` times, every
// other save with keys typed 0.1, 0.7, 1.2 and 2.2 s after it; frames that were wrong are kept as
// pictures in `framesFolder`, named after `label`.
ReloadRounds reloadRounds(test::AtspiSession& session, const QString& program, const WindowLayout& layout,
                          const SpellListFiles& files, int saves, const QString& framesFolder, const QString& label);

}  // namespace quorvane::bench
