// Any text as a points text or a spin edit's text: the value is the reference reading.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "check.h"
#include "quorvane/points.h"
#include "reference_points.h"

using namespace quorvane::test;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<std::int64_t> expected = integerValue(text);
  try {
    const std::optional<std::int32_t> read = quorvane::readInteger(text);
    check(read.has_value() == expected.has_value(), "an integer is read exactly when the text is one");
    // The check before this one ensures that expected has a value whenever read has one, so both
    // can be dereferenced.
    check(!read || *read == *expected, "the integer read is the text's 32-bit value");
    check(quorvane::pointsValue(text) == pointsOf(text), "the points value is the low 16 bits, or -1");
    // Text that is not an integer is expected to read as 0, the same as the text "0".
    check(quorvane::spinEditValue(text) == expected.value_or(0), "a spin edit reads its integer, or 0");
  } catch (...) {
    // A failed check aborts instead of throwing, so a mismatch above does not end up here.
    check(false, "reading a number never throws");
  }
  return 0;
}
