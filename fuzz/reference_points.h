#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A plain model of reading integers and points, written apart from the core.
namespace quorvane::test {

// The 32-bit value of an integer text (spaces, an optional sign, decimal digits or "$" and
// hexadecimal digits, nothing else), worked out in 64 bits; empty when the text is not one.
std::optional<std::int64_t> integerValue(std::string_view text);

// The low 16 bits of the text's integer as a signed number, or -1 when it has none.
std::int64_t pointsOf(std::string_view text);

}  // namespace quorvane::test
