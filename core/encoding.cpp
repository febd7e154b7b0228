/*
 * Turns file bytes in UTF-8 or Windows-1252 into UTF-16 and typed text back into file bytes, and
 * judges which of the two encodings some bytes are in. Tallying, decoding and measuring all step
 * through UTF-8 with utf8SequenceLength, so they agree on which bytes are invalid. Windows-1252
 * goes through one table, built at its first use and only read afterwards. displayTextLength gives
 * the exact room writeDisplayText fills, so a caller can measure first and write later.
 */
#include "quorvane/encoding.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace quorvane {
namespace {

constexpr char16_t kNulSymbol = u'\u2400';
constexpr char16_t kReplacement = u'\uFFFD';
// Stands for a typed character the file's encoding cannot hold. Text without line feeds cannot
// contain it, so a search for it there finds nothing.
constexpr char kUnmatchable = '\n';

// Windows-1252 to UTF-16, one entry a byte. Bytes the code page leaves undefined map to the C1
// control of the same value, so that every byte has a character and every character its byte.
struct Windows1252Table {
  std::array<char16_t, 256> toUnicode{};
  std::unordered_map<char16_t, char> fromUnicode;

  Windows1252Table() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open("windows-1252", &status), &ucnv_close);
    if (U_FAILURE(status)) throw std::runtime_error("ICU has no Windows-1252 converter");
    // ICU's default callback would put a substitute for an undefined byte and report success;
    // stopping reports an error, which the loop below reads as undefined.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    for (unsigned byte = 0; byte < 256; ++byte) {
      const char in = static_cast<char>(byte);
      UChar out[4];
      // Reset for each byte, as ICU functions do nothing when handed a status that already failed.
      status = U_ZERO_ERROR;
      const int32_t length = ucnv_toUChars(converter.get(), out, 4, &in, 1, &status);
      const bool defined = U_SUCCESS(status) && length == 1 && out[0] != 0xFFFD;
      toUnicode[byte] = static_cast<char16_t>(defined ? out[0] : byte);
      fromUnicode.emplace(toUnicode[byte], in);
    }
  }
};

const Windows1252Table& windows1252() {
  // Built once even when several threads arrive together; if building throws, the next call tries
  // again.
  static const Windows1252Table table;
  return table;
}

// Length of the UTF-8 sequence starting at `p`, or 0 when it is not a valid, shortest-form
// encoding of a Unicode scalar value.
std::size_t utf8SequenceLength(const unsigned char* p, std::size_t available) {
  // Read before `available` is looked at, so callers must have at least one byte left.
  const unsigned char lead = p[0];
  if (lead < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // 0xC0 and 0xC1 are left out: they could only start overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // After 0xE0 a lower second byte would encode a value below 0x800, which fits two bytes; after
    // 0xED a higher one would encode a surrogate.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // Likewise, these bounds shut out values below 0x10000 and above 0x10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end is invalid, and this must be known before its later bytes are
  // read.
  if (available < length) return 0;
  if (p[1] < low || p[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;
  }
  return length;
}

}  // namespace

// `text` must not be empty. An invalid byte counts as one character, so a caller stepping by the
// result always advances.
std::size_t utf8CharacterLength(std::string_view text) {
  const std::size_t length = utf8SequenceLength(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return length == 0 ? 1 : length;
}

// Sums the tallies of separate pieces. A piece must not end inside a sequence: 0xC3 0xA9 split in
// two counts as two invalid bytes instead of one valid sequence.
Utf8Tally& Utf8Tally::operator+=(const Utf8Tally& other) {
  validSequences += other.validSequences;
  invalidBytes += other.invalidBytes;
  return *this;
}

// Pure ASCII and ties fall to Windows-1252: three valid sequences outweigh two invalid bytes, but
// not three.
Encoding Utf8Tally::encoding() const {
  return validSequences > 0 && invalidBytes < validSequences ? Encoding::Utf8 : Encoding::Windows1252;
}

// Steps over plain ASCII eight bytes at a time, which is most of a spell file.
Utf8Tally tallyUtf8(std::string_view bytes) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  Utf8Tally tally;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (std::uint64_t word = 0; i + sizeof word <= bytes.size()) {
      // Copied rather than read through a cast pointer, since `p + i` may be unaligned. The mask
      // is the same in every byte, so byte order does not matter.
      std::memcpy(&word, p + i, sizeof word);
      if ((word & kHighBits) == 0) {
        i += sizeof word;
        continue;
      }
    }
    if (p[i] < 0x80) {
      ++i;
    } else if (const std::size_t length = utf8SequenceLength(p + i, bytes.size() - i); length == 0) {
      ++tally.invalidBytes;
      ++i;
    } else {
      ++tally.validSequences;
      i += length;
    }
  }
  return tally;
}

Encoding detectEncoding(std::string_view bytes) { return tallyUtf8(bytes).encoding(); }

namespace {

// Decodes `bytes` into `out`, which has room for bytes.size() code units: no encoding takes more
// code units than bytes. A byte that starts no valid UTF-8 sequence becomes U+FFFD. Returns how
// many it wrote.
std::size_t decodeTo(std::string_view bytes, Encoding encoding, char16_t* out) {
  if (encoding == Encoding::Windows1252) {
    const auto& table = windows1252().toUnicode;
    for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = table[static_cast<unsigned char>(bytes[i])];
    return bytes.size();
  }
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t written = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (p[i] < 0x80) {
      out[written++] = p[i++];
      continue;
    }
    const std::size_t length = utf8SequenceLength(p + i, bytes.size() - i);
    if (length == 0) {
      out[written++] = kReplacement;
      ++i;
      continue;
    }
    // The shift leaves the lead byte's value bits: 0x0F for three bytes. 0xE2 0x82 0xAC thus grows
    // from 0x2 to 0x82 to 0x20AC.
    char32_t value = p[i] & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) value = value << 6 | (p[i + k] & 0x3Fu);
    if (value >= 0x10000) {
      // U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
      out[written++] = static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
      out[written++] = static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
    } else {
      out[written++] = static_cast<char16_t>(value);
    }
    i += length;
  }
  return written;
}

}  // namespace

void decodeInto(std::string_view bytes, Encoding encoding, std::u16string& out) {
  // Sized for the worst case first, then cut to what was written; a reused `out` keeps its
  // capacity.
  out.resize(bytes.size());
  out.resize(decodeTo(bytes, encoding, out.data()));
}

std::size_t writeDisplayText(std::string_view bytes, Encoding encoding, char16_t* out) {
  const std::size_t length = decodeTo(bytes, encoding, out);
  // Each replacement is one unit for one unit, so the length stays what displayTextLength
  // foretells.
  for (char16_t* c = out; c != out + length; ++c) {
    if (*c == 0) {
      *c = kNulSymbol;
    } else if (*c == u'\u2028' || *c == u'\u2029' || *c == u'\uFDD0' || *c == u'\uFDD1') {
      *c = kReplacement;
    }
  }
  return length;
}

std::size_t displayTextLength(std::string_view bytes, Encoding encoding) {
  if (encoding == Encoding::Windows1252) return bytes.size();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t length = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (p[i] < 0x80) {
      ++length;
      ++i;
      continue;
    }
    // As decodeTo counts: an invalid byte is one U+FFFD, four bytes make a surrogate pair.
    const std::size_t sequence = utf8SequenceLength(p + i, bytes.size() - i);
    length += sequence == 4 ? 2 : 1;
    // An invalid byte has sequence length 0; without the minimum of 1 the loop would never end.
    i += std::max<std::size_t>(sequence, 1);
  }
  return length;
}

std::u16string toDisplayText(std::string_view bytes, Encoding encoding) {
  std::u16string display(bytes.size(), u'\0');
  display.resize(writeDisplayText(bytes, encoding, display.data()));
  return display;
}

std::string toFileText(std::u16string_view typed, Encoding encoding) {
  std::string converted;
  if (encoding == Encoding::Windows1252) {
    const auto& table = windows1252().fromUnicode;
    converted.reserve(typed.size());
    for (const char16_t c : typed) {
      // Looked up unit by unit, so a surrogate pair becomes two kUnmatchable bytes.
      const auto found = table.find(c);
      converted.push_back(found == table.end() ? kUnmatchable : found->second);
    }
    return converted;
  }
  // A UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair four for its two units, so
  // the conversion cannot overflow.
  converted.resize(typed.size() * 3);
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  // Only an unpaired surrogate is substituted here.
  u_strToUTF8WithSub(converted.data(), static_cast<int32_t>(converted.size()), &length,
                     reinterpret_cast<const UChar*>(typed.data()), static_cast<int32_t>(typed.size()), kUnmatchable,
                     nullptr, &status);
  if (U_FAILURE(status)) throw std::runtime_error("Cannot convert typed text");
  converted.resize(static_cast<std::size_t>(length));
  return converted;
}

}  // namespace quorvane
