#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane {

// The encoding of a loaded spell file. Matching always works on the file's own bytes.
enum class Encoding { Windows1252, Utf8 };

// Decides the encoding of a file without a UTF-8 byte-order mark (one with it is UTF-8): UTF-8 when
// its bytes of 0x80 and above are mostly valid UTF-8, that is, when they form at least one valid
// multi-byte sequence and fewer bytes outside any valid sequence than valid sequences;
// Windows-1252 otherwise. The invalid bytes of a UTF-8 file stay in the text as they are: each
// counts as one character, shows as U+FFFD and matches nothing typed, since typed text becomes
// valid UTF-8, which never matches a run of bytes holding one.
Encoding detectEncoding(std::string_view bytes);

// What the bytes of 0x80 and above of a text make when read as UTF-8, from which detectEncoding
// decides. A text cut right after bytes below 0x80 tallies as the sum of its parts' tallies, since
// no valid sequence holds such a byte.
struct Utf8Tally {
  std::size_t validSequences = 0;  // of two or more bytes
  std::size_t invalidBytes = 0;    // standing outside any valid sequence

  Utf8Tally& operator+=(const Utf8Tally& other);
  Encoding encoding() const;
};
Utf8Tally tallyUtf8(std::string_view bytes);

// The length of the character at the start of UTF-8 `text`, which is not empty: that of a valid
// sequence, or 1 for an invalid byte.
std::size_t utf8CharacterLength(std::string_view text);

// Spell file text to UTF-16, replacing what `out` held.
void decodeInto(std::string_view bytes, Encoding encoding, std::u16string& out);

// Spell file text to UTF-16 for display, one line feed between lines. A NUL byte shows as U+2400
// (the symbol for null), since text widgets drop a real NUL; U+2028, U+2029, U+FDD0 and U+FDD1,
// which text widgets take for breaks or markers of their own, show as U+FFFD, so that every spell
// line shows as one line.
std::u16string toDisplayText(std::string_view bytes, Encoding encoding);
// The same, written to `out`, which has room for bytes.size() code units; returns how many it wrote.
std::size_t writeDisplayText(std::string_view bytes, Encoding encoding, char16_t* out);
// How many code units writeDisplayText writes for `bytes`, found without decoding them: one a
// byte in Windows-1252 and in ASCII.
std::size_t displayTextLength(std::string_view bytes, Encoding encoding);

// Typed text to the file's encoding. A character the encoding cannot hold becomes a line feed,
// which no loaded line contains, so a filter holding one matches nothing.
std::string toFileText(std::u16string_view typed, Encoding encoding);

}  // namespace quorvane
