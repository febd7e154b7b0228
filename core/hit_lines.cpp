#include "quorvane/hit_lines.h"

#include <algorithm>

#include "quorvane/points_order_line.h"
#include "quorvane/text.h"

namespace quorvane {

std::string_view hitLine(const SpellLines& spellLines, std::uint32_t line, SortOrder order, std::string& scratch) {
  if (order == SortOrder::Alphabetical) return spellLines.line(line);
  scratch.clear();
  PointsOrderLine(spellLines.line(line)).appendTo(scratch, spellLines.encoding());
  return scratch;
}

// A points-order line holds its line's characters in another order, with the commas it lacks of
// its two added, cut to the longest text allowed; commas are one byte and one character.
std::size_t hitLineDisplayLength(const SpellLines& spellLines, std::uint32_t line, SortOrder order,
                                 std::string& scratch) {
  const std::size_t addedCommas = order == SortOrder::Alphabetical ? 0 : 2 - spellLines.fieldCommas(line);
  const std::size_t bytes = spellLines.lineLength(line) + addedCommas;
  if (spellLines.encoding() == Encoding::Windows1252) return std::min(bytes, kMaxTextLength);
  if (bytes > kMaxTextLength) return displayTextLength(hitLine(spellLines, line, order, scratch), Encoding::Utf8);
  return displayTextLength(spellLines.line(line), Encoding::Utf8) + addedCommas;
}

std::string statusText(std::size_t hitCount) { return "There were " + std::to_string(hitCount) + " hits"; }

}  // namespace quorvane
