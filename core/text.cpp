/*
 * Cuts, lowercases and splits text. The cut and the one-sided splits return views into the
 * caller's characters, so a result lasts only as long as that text does. When the separator is
 * missing the two sides differ: the left comes back empty and the right comes back whole, which
 * decides how a line with too few commas is divided.
 */
#include "quorvane/text.h"

#include <utility>

namespace quorvane {

std::string_view cutToMaxLength(std::string_view text, Encoding encoding) {
  // A character takes at least one byte, so a text within the limit in bytes is within it in
  // characters too.
  if (text.size() <= kMaxTextLength) return text;
  if (encoding == Encoding::Windows1252) return text.substr(0, kMaxTextLength);
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); i += utf8CharacterLength(text.substr(i))) {
    if (characters++ == kMaxTextLength) return text.substr(0, i);
  }
  return text;
}

void lowercaseInPlace(std::string& text) {
  for (char& c : text) c = scan_detail::lowered(c);
}

std::string lowercase(std::string_view text) {
  std::string lowered(text);
  lowercaseInPlace(lowered);
  return lowered;
}

namespace {

// Where `sep` first occurs in `text`; npos for an empty separator, which never occurs.
std::size_t findSeparator(std::string_view sep, std::string_view text) {
  return sep.empty() ? std::string_view::npos : text.find(sep);
}

}  // namespace

std::string_view leftof(std::string_view sep, std::string_view text) {
  const std::size_t at = findSeparator(sep, text);
  return at == std::string_view::npos ? std::string_view() : text.substr(0, at);
}

std::string_view Rightof(std::string_view sep, std::string_view text) {
  const std::size_t at = findSeparator(sep, text);
  return at == std::string_view::npos ? text : text.substr(at + 1);
}

void SplitString(std::string text, std::string_view sep, std::string& first, std::string& rest) {
  first.clear();
  rest.clear();
  if (findSeparator(sep, text) == std::string_view::npos) {
    first = std::move(text);
    return;
  }
  first = leftof(sep, text);
  rest = Rightof(sep, text);
}

LineFields divideLine(std::string_view line) {
  const std::string_view remainder = Rightof(",", line);
  // "A,5,X,Y" gives "A", "5" and "X,Y"; "A,X" has no second comma and gives "A", an empty middle
  // and "X".
  return {leftof(",", line), leftof(",", remainder), Rightof(",", remainder)};
}

}  // namespace quorvane
