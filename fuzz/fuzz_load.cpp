// Any bytes as a spell file: the loaded lines are exactly those the line rules give.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "quorvane/encoding.h"
#include "quorvane/spell_lines.h"
#include "quorvane/text.h"
#include "reference_lines.h"
#include "reference_points.h"

using namespace quorvane::test;

// Runs the same bytes through the loader and through the plain model, then compares them entry by
// entry. The field split, the points value and the display text are each checked against a
// reference too, all starting from the loaded line.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  quorvane::SpellLines lines;
  lines.loadBytes(bytes);
  const File expected = readFile(bytes);

  const bool utf8 = lines.encoding() == quorvane::Encoding::Utf8;
  check(utf8 == expected.utf8, "the encoding is decided by the bytes");
  // The loop below reads expected.lines at each index of the loaded list, so the two counts have
  // to agree first.
  check(lines.size() == expected.lines.size(), "one entry per line");

  std::size_t storedBytes = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string at = " (entry " + std::to_string(i) + ")";
    const std::string_view line = lines.line(i);
    storedBytes += line.size();
    check(line == expected.lines[i], "each entry is its line, cut to 255 characters" + at);
    // In UTF-8 the limit counts characters, not bytes: 255 two-byte characters fill an entry with
    // 510 bytes.
    if (utf8) {
      check(utf8Characters(line).size() <= kMaxCharacters, "at most 255 characters, an invalid byte one" + at);
    } else {
      check(line.size() <= kMaxCharacters, "at most 255 bytes" + at);
    }
    check(line.find('\x1A') == std::string_view::npos, "no entry holds a Ctrl-Z" + at);

    const quorvane::LineFields fields = quorvane::divideLine(line);
    const Fields expectedFields = splitFields(line);
    check(fields.name == expectedFields.name && fields.points == expectedFields.points &&
              fields.categories == expectedFields.categories,
          "the line splits at its first two commas" + at);
    check(lines.name(i) == expectedFields.name && lines.categories(i) == expectedFields.categories,
          "the search matches the name and categories of the line" + at);
    check(lines.pointsValue(i) == pointsOf(expectedFields.points), "the points value of the points text" + at);
    check(quorvane::toDisplayText(line, lines.encoding()) == displayText(line, utf8),
          "the line is shown as its encoding reads" + at);
  }
  // Without a Ctrl-Z, find gives npos, the largest size, and the check holds for any sum. For
  // "ab", Ctrl-Z, "cd" the entries may hold 2 bytes at most.
  check(storedBytes <= bytes.find('\x1A'), "nothing after a Ctrl-Z is loaded");
  return 0;
}
