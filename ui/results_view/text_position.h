#pragma once

#include <QtGlobal>
#include <algorithm>
#include <compare>
#include <limits>

namespace quorvane::ui {

// A place between two characters of a multi-line text: a logical line and a column in it, both
// from 0. The column counts UTF-16 code units, as QString does.
struct TextPosition {
  qsizetype line = 0;
  qsizetype column = 0;
  auto operator<=>(const TextPosition&) const = default;
};

// A count or column for the toolkit's text layout, which takes an int.
inline int clampedInt(qsizetype value) {
  return static_cast<int>(std::clamp<qsizetype>(value, 0, std::numeric_limits<int>::max()));
}

}  // namespace quorvane::ui
