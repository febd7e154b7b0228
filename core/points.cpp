#include "quorvane/points.h"

#include <cstddef>
#include <limits>

namespace quorvane {
namespace {

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::int32_t> readInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const bool hexadecimal = i < text.size() && text[i] == '$';
  if (hexadecimal) ++i;
  if (i == text.size()) return std::nullopt;

  const std::uint64_t base = hexadecimal ? 16 : 10;
  // Past this the value fits no 32-bit reading; stop growing it so that long texts cannot wrap.
  const std::uint64_t limit = hexadecimal ? 0xFFFFFFFFull : 0x80000000ull;
  std::uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = hexadecimal ? hexDigitValue(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0) return std::nullopt;
    magnitude = magnitude * base + static_cast<std::uint64_t>(digit);
    if (magnitude > limit) return std::nullopt;
  }

  if (hexadecimal) {
    // The digits are a 32-bit pattern; a minus sign negates the number that pattern stands for.
    std::uint32_t pattern = static_cast<std::uint32_t>(magnitude);
    if (negative) pattern = 0u - pattern;
    return static_cast<std::int32_t>(pattern);
  }
  if (negative) return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
  if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(magnitude);
}

std::int16_t pointsValue(std::string_view pointsText) {
  // Most points texts are a few decimal digits alone, read here as readInteger reads them: nine
  // digits stay below 2^31.
  constexpr std::size_t kMostPlainDigits = 9;
  if (!pointsText.empty() && pointsText.size() <= kMostPlainDigits) {
    std::uint32_t plain = 0;
    std::size_t i = 0;
    for (; i < pointsText.size() && pointsText[i] >= '0' && pointsText[i] <= '9'; ++i) {
      plain = plain * 10 + static_cast<std::uint32_t>(pointsText[i] - '0');
    }
    if (i == pointsText.size()) return static_cast<std::int16_t>(static_cast<std::uint16_t>(plain & 0xFFFFu));
  }
  const std::optional<std::int32_t> value = readInteger(pointsText);
  if (!value) return -1;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(*value) & 0xFFFFu));
}

std::int32_t spinEditValue(std::string_view text) { return readInteger(text).value_or(0); }

}  // namespace quorvane
