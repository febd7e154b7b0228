#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "quorvane/encoding.h"

namespace quorvane {

// The most characters a text holds; longer lines and hit lines keep their first this many.
inline constexpr std::size_t kMaxTextLength = 255;

// The longest prefix of `text` with at most kMaxTextLength characters. Windows-1252 counts bytes;
// UTF-8 counts characters, an invalid byte as one, and never splits one.
std::string_view cutToMaxLength(std::string_view text, Encoding encoding);

// Changes A-Z to a-z and leaves every other byte as it is.
void lowercaseInPlace(std::string& text);
std::string lowercase(std::string_view text);

// Calls `onMatch(at)` for each place where the non-empty, lowercased `needle` occurs in `text`
// read with A-Z as a-z, in order; `onMatch` returns where to look on from, past `at`. Reads the
// text at close to memory speed, which the name scan over every loaded line relies on.
template <typename OnMatch>
void forEachMatch(std::string_view text, std::string_view needle, OnMatch onMatch);

// Where the lowercased, non-empty `needle` first occurs in the short `text`, such as a name, read
// with A-Z as a-z; npos when it does not. Thirty-two starts at a time where the bytes that reads,
// which may run past the text up to `readableEnd`, are there, else a start at a time.
inline std::size_t findLowercasedShort(std::string_view text, std::string_view needle, const char* readableEnd);

// Where the lowercased `needle` first occurs in `text` read with A-Z as a-z, at or after `from`;
// npos when it does not.
inline std::size_t findLowercased(std::string_view text, std::string_view needle, std::size_t from);

// The characters before the first `sep`; empty when `sep` does not occur. A view into `text`.
std::string_view leftof(std::string_view sep, std::string_view text);
// Everything after the character where `sep` first occurs; all of `text` when it does not occur.
// A view into `text`.
std::string_view Rightof(std::string_view sep, std::string_view text);
// First and Rest around the first `sep`; First = text and Rest empty when `sep` does not occur.
// `text` is taken by value, so it may be the same string as `first` or `rest`.
void SplitString(std::string text, std::string_view sep, std::string& first, std::string& rest);

// A spell line divided at its first two commas.
struct LineFields {
  std::string_view name;
  std::string_view points;
  std::string_view categories;
};
LineFields divideLine(std::string_view line);

}  // namespace quorvane

#include "quorvane/text_scan.h"
