#pragma once

#include <string>
#include <string_view>
#include <vector>

// A plain model of how a spell file becomes lines and how they are shown, written apart from the
// core so that the fuzz targets and the window's tests can hold the core against it. It favours
// being obviously right over being fast.
namespace quorvane::test {

inline constexpr std::size_t kMaxCharacters = 255;

// One character of UTF-8 text: a valid sequence, or a single byte that starts none (a bad lead or
// continuation byte, the start of a cut-off sequence, of an overlong form, of a surrogate or of a
// value above U+10FFFF).
struct Utf8Character {
  std::string_view bytes;
  bool valid = false;
};
std::vector<Utf8Character> utf8Characters(std::string_view bytes);

struct File {
  bool utf8 = false;
  std::vector<std::string> lines;
};

// The text ends at the first Ctrl-Z. It is UTF-8 when it starts with the byte-order mark, which is
// then dropped, or when it holds at least one valid sequence of two or more bytes and fewer
// invalid bytes than such sequences. Lines end at CR LF, LF or CR; characters after the last line
// ending make a last line. Each line keeps its first 255 characters (bytes, unless the text is
// UTF-8, where an invalid byte is a character).
File readFile(std::string_view bytes);

std::string cut(std::string_view text, bool utf8);
std::string lowercaseAtoZ(std::string_view text);

struct Fields {
  std::string name;
  std::string points;
  std::string categories;
};
// The line split at its first two commas: no comma gives only categories, one comma a name and
// categories.
Fields splitFields(std::string_view line);

// The character a Windows-1252 byte stands for; the five bytes the code page leaves undefined
// stand for the C1 controls of the same value.
char16_t windows1252Character(unsigned char byte);

// The UTF-16 text shown for a line: NUL shown as U+2400, and an invalid UTF-8 byte and the
// characters a text widget would take for a break or a marker (U+2028, U+2029, U+FDD0, U+FDD1) as
// U+FFFD.
std::u16string displayText(std::string_view line, bool utf8);

}  // namespace quorvane::test
