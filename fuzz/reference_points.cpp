/*
 * Reads an integer text in 64-bit arithmetic and narrows the result afterwards, so range tests and
 * wrapping are plain comparisons and remainders. Decimal values outside 32 bits are rejected,
 * while hexadecimal ones are taken as 32-bit patterns. The points value is then the low 16 bits of
 * that integer.
 */
#include "reference_points.h"

namespace quorvane::test {
namespace {

constexpr std::int64_t kTwoTo31 = std::int64_t{1} << 31;
constexpr std::int64_t kTwoTo32 = std::int64_t{1} << 32;

int digitValue(char c, int base) {
  int value = 99;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'z') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') value = c - 'A' + 10;
  // The starting 99 is above either base, so a character that is no digit or letter fails here, as
  // "g" (16) does in base 16.
  return value < base ? value : -1;
}

// `value` brought into -2^31 .. 2^31-1 by taking it modulo 2^32.
std::int64_t wrapTo32Bits(std::int64_t value) {
  std::int64_t low = value % kTwoTo32;
  // The remainder takes the sign of the value: -1 stays -1, becomes 4294967295 here, and the next
  // line brings it back to -1.
  if (low < 0) low += kTwoTo32;
  return low >= kTwoTo31 ? low - kTwoTo32 : low;
}

}  // namespace

std::optional<std::int64_t> integerValue(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  int base = 10;
  if (at < text.size() && text[at] == '$') {
    base = 16;
    ++at;
  }
  const std::string_view digits = text.substr(at);
  if (digits.empty()) return std::nullopt;

  // Any magnitude past 2^40 is invalid in either base; stop there so 64 bits never overflow.
  constexpr std::int64_t kFarTooLarge = std::int64_t{1} << 40;
  std::int64_t magnitude = 0;
  for (const char c : digits) {
    const int digit = digitValue(c, base);
    if (digit < 0) return std::nullopt;
    // Later characters are still checked as digits once the magnitude stops growing.
    if (magnitude <= kFarTooLarge) magnitude = magnitude * base + digit;
  }

  if (base == 16) {
    if (magnitude >= kTwoTo32) return std::nullopt;
    const std::int64_t pattern = wrapTo32Bits(magnitude);
    // "$FFFFFFFF" is the pattern -1, so "-$FFFFFFFF" gives 1. Negating the pattern of "$80000000"
    // gives 2^31, which has to be wrapped again to -2^31.
    return wrapTo32Bits(negative ? -pattern : pattern);
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < -kTwoTo31 || value >= kTwoTo31) return std::nullopt;
  return value;
}

std::int64_t pointsOf(std::string_view text) {
  const std::optional<std::int64_t> value = integerValue(text);
  if (!value) return -1;
  // 40000 gives -25536 and 70000 gives 4464. "65535" gives -1, the same result as a text with no
  // integer.
  const std::int64_t low16 = ((*value % 65536) + 65536) % 65536;
  return low16 >= 32768 ? low16 - 65536 : low16;
}

}  // namespace quorvane::test
