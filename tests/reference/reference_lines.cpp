/*
 * Turns the bytes of a file into lines, and a line into fields or UTF-16 text. readFile cuts the
 * text at Ctrl-Z, settles the encoding, then splits and shortens the lines. displayText has to be
 * given the encoding found there, since it does not work it out from the line. Detection, cutting
 * and display all take UTF-8 apart through utf8Characters, so they agree on where a character
 * begins and which bytes are invalid.
 */
#include "reference_lines.h"

#include <array>
#include <cstdint>

namespace quorvane::test {
namespace {

constexpr char kCtrlZ = 0x1A;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Decodes the character at the start of `bytes`; its value and byte length, or a length of 0
// when it is not a valid character.
struct Decoded {
  char32_t value = 0;
  std::size_t length = 0;
};

// Needs at least one byte. The lead byte gives the length and the top bits of the value, and each
// continuation byte adds six more: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
Decoded decodeOne(std::string_view bytes) {
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  std::size_t length = 0;
  char32_t value = 0;
  if (lead < 0x80) {
    return {lead, 1};
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
  } else {
    return {};
  }
  if (bytes.size() < length) return {};
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<std::uint8_t>(bytes[k]);
    if ((next & 0xC0) != 0x80) return {};
    value = (value << 6) | (next & 0x3F);
  }
  // Indexed by length. C1 81 decodes to 0x41, which fits in one byte, so it is refused as
  // overlong.
  constexpr char32_t smallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < smallestOfLength[length]) return {};
  if (value >= 0xD800 && value <= 0xDFFF) return {};
  if (value > 0x10FFFF) return {};
  return {value, length};
}

}  // namespace

std::vector<Utf8Character> utf8Characters(std::string_view bytes) {
  std::vector<Utf8Character> characters;
  while (!bytes.empty()) {
    const Decoded decoded = decodeOne(bytes);
    // An invalid byte is taken alone, so the loop always advances and the byte after it gets its
    // own try: E2 82 41 gives two invalid bytes and then a valid A.
    const std::size_t length = decoded.length == 0 ? 1 : decoded.length;
    characters.push_back({bytes.substr(0, length), decoded.length != 0});
    bytes.remove_prefix(length);
  }
  return characters;
}

std::string cut(std::string_view text, bool utf8) {
  if (!utf8) return std::string(text.substr(0, kMaxCharacters));
  std::string kept;
  const std::vector<Utf8Character> characters = utf8Characters(text);
  for (std::size_t i = 0; i < characters.size() && i < kMaxCharacters; ++i) kept += characters[i].bytes;
  return kept;
}

namespace {

bool mostlyUtf8(std::string_view text) {
  std::size_t multiByte = 0;
  std::size_t invalid = 0;
  for (const Utf8Character& character : utf8Characters(text)) {
    if (!character.valid) ++invalid;
    if (character.valid && character.bytes.size() > 1) ++multiByte;
  }
  // Plain ASCII gives false, and so does a tie of one valid sequence to one invalid byte.
  return multiByte > 0 && invalid < multiByte;
}

}  // namespace

File readFile(std::string_view bytes) {
  std::string_view text = bytes;
  // The cut comes first, so that bytes after Ctrl-Z have no say in the encoding.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == kCtrlZ) {
      text = bytes.substr(0, i);
      break;
    }
  }

  File file;
  const bool hasMark = text.substr(0, kByteOrderMark.size()) == kByteOrderMark;
  file.utf8 = hasMark || mostlyUtf8(text);
  if (hasMark) text.remove_prefix(kByteOrderMark.size());

  std::string line;
  // Set only by a character that is not a line ending, so "a\n" gives one line without an empty
  // second one, and an empty text gives none.
  bool lineOpen = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      file.lines.push_back(cut(line, file.utf8));
      line.clear();
      lineOpen = false;
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += text[i];
      lineOpen = true;
    }
  }
  if (lineOpen) file.lines.push_back(cut(line, file.utf8));
  return file;
}

std::string lowercaseAtoZ(std::string_view text) {
  std::string lowered;
  for (const char c : text) lowered += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
  return lowered;
}

Fields splitFields(std::string_view line) {
  std::array<std::string, 3> parts;
  std::size_t field = 0;
  for (const char c : line) {
    // Commas after the second belong to the last part: "a,b,c,d" ends with "c,d".
    if (c == ',' && field < 2) {
      ++field;
    } else {
      parts[field] += c;
    }
  }
  if (field == 0) return {"", "", parts[0]};
  if (field == 1) return {parts[0], "", parts[1]};
  return {parts[0], parts[1], parts[2]};
}

char16_t windows1252Character(unsigned char byte) {
  // 0x80 to 0x9F; 0x81, 0x8D, 0x8F, 0x90 and 0x9D are undefined.
  static constexpr std::array<char16_t, 32> high = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
  };
  if (byte >= 0x80 && byte <= 0x9F) return high[byte - 0x80];
  return byte;
}

std::u16string displayText(std::string_view line, bool utf8) {
  std::u16string shown;
  if (utf8) {
    for (const Utf8Character& character : utf8Characters(line)) {
      const char32_t value = character.valid ? decodeOne(character.bytes).value : 0xFFFD;
      // Too large for one UTF-16 unit, so it becomes a surrogate pair: U+1F600 leaves 0xF600,
      // which gives D83D and DE00.
      if (value >= 0x10000) {
        shown += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
        shown += static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
      } else {
        shown += static_cast<char16_t>(value);
      }
    }
  } else {
    for (const char c : line) shown += windows1252Character(static_cast<unsigned char>(c));
  }
  for (char16_t& c : shown) {
    if (c == 0) c = u'\u2400';
    if (c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1) c = u'\uFFFD';
  }
  return shown;
}

}  // namespace quorvane::test
