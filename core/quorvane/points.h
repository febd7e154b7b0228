#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvane {

// Reads a 32-bit signed integer: leading spaces, an optional sign, then decimal digits or "$"
// and hexadecimal digits, with nothing after them. Hexadecimal is taken as a 32-bit pattern.
// Empty when the text is not such an integer.
std::optional<std::int32_t> readInteger(std::string_view text);

// The points value of a points text: the low 16 bits of its integer, or -1 when it has none.
std::int16_t pointsValue(std::string_view pointsText);

// The value of a spin edit's text: its integer, or 0 when it is not one.
std::int32_t spinEditValue(std::string_view text);

}  // namespace quorvane
