/*
 * Gives the text of a hit: the stored line in alphabetical order, otherwise one rebuilt with the
 * points first.
 */
#include "quorvane/hit_lines.h"

#include "quorvane/text.h"

namespace quorvane {

void appendPointsOrderLine(std::string_view line, Encoding encoding, std::string& out) {
  const LineFields fields = divideLine(line);
  const std::size_t start = out.size();
  out.append(fields.points).append(1, ',').append(fields.name).append(1, ',').append(fields.categories);
  // Only the new part is measured and cut, whatever `out` held before.
  const std::string_view appended = std::string_view(out).substr(start);
  out.resize(start + cutToMaxLength(appended, encoding).size());
}

// The result may view `scratch`, so it lasts only until `scratch` next changes.
std::string_view hitLine(const SpellLines& spellLines, std::uint32_t line, SortOrder order, std::string& scratch) {
  if (order == SortOrder::Alphabetical) return spellLines.line(line);
  scratch.clear();
  appendPointsOrderLine(spellLines.line(line), spellLines.encoding(), scratch);
  return scratch;
}

std::string statusText(std::size_t hitCount) { return "There were " + std::to_string(hitCount) + " hits"; }

}  // namespace quorvane
