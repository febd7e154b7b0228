/*
 * Decides by plain means whether a line meets a search's criteria and how a hit reads. The filter
 * turns the typed name and codes into the file's encoding once, when it is built; each line is
 * then split into fields and compared as bytes, with both sides lowercased by the same function.
 * Text that the encoding cannot hold stays an empty optional, which no line matches.
 */
#include "reference_search.h"

#include "reference_points.h"

namespace quorvane::test {
namespace {

// An empty part is found in any text, even an empty one. Adding the sizes, rather than subtracting
// them, keeps a part longer than the text from wrapping round.
bool contains(std::string_view text, std::string_view part) {
  for (std::size_t at = 0; at + part.size() <= text.size(); ++at) {
    if (text.substr(at, part.size()) == part) return true;
  }
  return false;
}

// U+20AC, for example, takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(char32_t value, std::string& out) {
  if (value < 0x80) {
    out += static_cast<char>(value);
  } else if (value < 0x800) {
    out += static_cast<char>(0xC0 | (value >> 6));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else if (value < 0x10000) {
    out += static_cast<char>(0xE0 | (value >> 12));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (value >> 18));
    out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  }
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The lowercased codes wanted, each empty when it cannot match anything.
std::vector<std::optional<std::string>> wantedCodes(const Criteria& criteria, bool utf8) {
  std::vector<std::optional<std::string>> wanted;
  if (criteria.categoriesShown) {
    for (const std::string& code : criteria.tickedCodes) wanted.push_back(lowercaseAtoZ(code));
    return wanted;
  }
  std::u16string code;
  // The added space ends the last code, which would otherwise never be pushed; runs of spaces
  // yield no empty codes.
  for (const char16_t c : criteria.typedCodes + u' ') {
    if (c != u' ') {
      code += c;
    } else if (!code.empty()) {
      const std::optional<std::string> inFile = inFileEncoding(code, utf8);
      // A code without a place in the encoding is kept as nullopt, not skipped, so that it rejects
      // every line.
      wanted.push_back(inFile ? std::optional(lowercaseAtoZ(*inFile)) : std::nullopt);
      code.clear();
    }
  }
  return wanted;
}

}  // namespace

std::optional<std::string> inFileEncoding(std::u16string_view typed, bool utf8) {
  std::string out;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    const char16_t c = typed[i];
    if (utf8) {
      if (isHighSurrogate(c) && i + 1 < typed.size() && isLowSurrogate(typed[i + 1])) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        appendUtf8(0x10000 + ((char32_t{c} - 0xD800) << 10) + (typed[i + 1] - 0xDC00), out);
        ++i;
      } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
        return std::nullopt;
      } else {
        appendUtf8(c, out);
      }
      continue;
    }
    bool found = false;
    for (unsigned byte = 0; byte < 256 && !found; ++byte) {
      if (windows1252Character(static_cast<unsigned char>(byte)) == c) {
        out += static_cast<char>(byte);
        found = true;
      }
    }
    if (!found) return std::nullopt;
  }
  return out;
}

LineFilter::LineFilter(const Criteria& criteria, bool utf8)
    : criteria_(criteria), name_(inFileEncoding(criteria.name, utf8)), wanted_(wantedCodes(criteria, utf8)) {}

bool LineFilter::passes(std::string_view line) const {
  const Fields fields = splitFields(line);
  if (!criteria_.name.empty() && !(name_ && contains(lowercaseAtoZ(fields.name), lowercaseAtoZ(*name_)))) return false;

  const std::int64_t points = pointsOf(fields.points);
  // The value -1 stands for no points and passes whatever the bounds are. Both bounds are
  // inclusive.
  if (points != -1 && !(criteria_.lowest <= points && points <= criteria_.highest)) return false;

  // All wanted codes have to occur, in any order and as mere substrings; with none wanted, every
  // line passes here.
  for (const std::optional<std::string>& code : wanted_) {
    if (!code || !contains(lowercaseAtoZ(fields.categories), *code)) return false;
  }
  return true;
}

std::string hitLine(std::string_view line, bool pointsOrder, bool utf8) {
  if (!pointsOrder) return std::string(line);
  const Fields fields = splitFields(line);
  // Both commas are written even for a line that had fewer, so the joined text can outgrow a line
  // already at the limit.
  return cut(fields.points + "," + fields.name + "," + fields.categories, utf8);
}

}  // namespace quorvane::test
