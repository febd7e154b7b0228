#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "quorvane/encoding.h"
#include "quorvane/line_numbers.h"
#include "quorvane/search_criteria.h"
#include "quorvane/spell_lines.h"

namespace quorvane {

// The lines a search lists: line numbers into the loaded spell lines, in the order they are
// listed. `order` also decides how each hit line reads (hitLine).
struct HitLines {
  LineNumbers lines;
  SortOrder order = SortOrder::Alphabetical;

  std::size_t count() const { return lines.size(); }
};

// The text listed for spell line `line` in `order`: the line as loaded in alphabetical order,
// its points-order line (PointsOrderLine) otherwise, composed in `scratch`.
std::string_view hitLine(const SpellLines& spellLines, std::uint32_t line, SortOrder order, std::string& scratch);
// displayTextLength of that text, from the index alone in a Windows-1252 file and, in a UTF-8 one,
// from the line's own bytes, composing it in `scratch` only where it may be cut.
std::size_t hitLineDisplayLength(const SpellLines& spellLines, std::uint32_t line, SortOrder order,
                                 std::string& scratch);

std::string statusText(std::size_t hitCount);

}  // namespace quorvane
