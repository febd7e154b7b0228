#include "quorvane/hit_lines.h"

#include "quorvane/points_order_line.h"

namespace quorvane {

std::string_view hitLine(const SpellLines& spellLines, std::uint32_t line, SortOrder order, std::string& scratch) {
  if (order == SortOrder::Alphabetical) return spellLines.line(line);
  scratch.clear();
  PointsOrderLine(spellLines.line(line)).appendTo(scratch, spellLines.encoding());
  return scratch;
}

std::string statusText(std::size_t hitCount) { return "There were " + std::to_string(hitCount) + " hits"; }

}  // namespace quorvane
