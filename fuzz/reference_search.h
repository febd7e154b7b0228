#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reference_lines.h"

// A slow, plain model of which lines a search lists, written apart from the core.
namespace quorvane::test {

struct Criteria {
  std::u16string name;
  std::int32_t lowest = 0;
  std::int32_t highest = 250;
  bool pointsOrder = false;
  bool categoriesShown = true;
  std::vector<std::string> tickedCodes;  // the codes of the ticked boxes, as the boxes carry them
  std::u16string typedCodes;
};

// Typed text in the file's encoding; empty when a character has no place in it.
std::optional<std::string> inFileEncoding(std::u16string_view typed, bool utf8);

// Whether a line passes a search's criteria, in a file of that encoding.
class LineFilter {
 public:
  LineFilter(const Criteria& criteria, bool utf8);
  bool passes(std::string_view line) const;

 private:
  Criteria criteria_;
  std::optional<std::string> name_;  // in the file's encoding; none when it has no place in it
  std::vector<std::optional<std::string>> wanted_;
};

// The text a line is listed as: the line itself, or in points order points, name and categories
// joined by commas and cut to 255 characters.
std::string hitLine(std::string_view line, bool pointsOrder, bool utf8);

}  // namespace quorvane::test
