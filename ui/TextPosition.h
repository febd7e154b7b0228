#pragma once

#include <QtGlobal>
#include <compare>

namespace quorvane::ui {

// A place between two characters of a multi-line text: a logical line and a column in it, both
// from 0. The column counts UTF-16 code units, as QString does.
struct TextPosition {
  qsizetype line = 0;
  qsizetype column = 0;
  auto operator<=>(const TextPosition&) const = default;
};

}  // namespace quorvane::ui
