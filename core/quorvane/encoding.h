#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane {

// The encoding of a loaded spell file. Matching always works on the file's own bytes.
enum class Encoding { Windows1252, Utf8 };

// Decides a file's encoding: UTF-8 when the bytes are valid UTF-8 and hold at least one byte of
// 0x80 or above, Windows-1252 otherwise.
Encoding detectEncoding(std::string_view bytes);

bool isValidUtf8(std::string_view bytes);

// Spell file text to UTF-16, replacing what `out` held.
void decodeInto(std::string_view bytes, Encoding encoding, std::u16string& out);

// Spell file text to UTF-16 for display, one line feed between lines. A NUL byte shows as U+2400
// (the symbol for null), since text widgets drop a real NUL; U+2028, U+2029, U+FDD0 and U+FDD1,
// which text widgets take for breaks or markers of their own, show as U+FFFD, so that every spell
// line shows as one line.
std::u16string toDisplayText(std::string_view bytes, Encoding encoding);
// The same, written to `out`, which has room for bytes.size() code units; returns how many it wrote.
std::size_t writeDisplayText(std::string_view bytes, Encoding encoding, char16_t* out);

// Typed text to the file's encoding. A character the encoding cannot hold becomes a line feed,
// which no loaded line contains, so a filter holding one matches nothing.
std::string toFileText(std::u16string_view typed, Encoding encoding);

}  // namespace quorvane
