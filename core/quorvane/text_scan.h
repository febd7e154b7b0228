#pragma once

// The scan behind forEachMatch, kept apart from the declarations in text.h.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvane {
namespace scan_detail {

// A-Z as a-z, every other byte as it is.
inline char lowered(char c) {
  const bool upper = static_cast<unsigned char>(c - 'A') < 26;
  return static_cast<char>(c + upper * ('a' - 'A'));
}

// Whether `text` read lowered is `lowercased`, byte by byte, which for the few bytes of a name
// filter or a category code beats a call.
inline bool sameLowered(const char* text, const char* lowercased, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (lowered(text[i]) != lowercased[i]) return false;
  }
  return true;
}

#if defined(__SSE2__)
// Sixteen bytes lowered at once: A-Z moved to the bottom of the signed range, where one
// comparison finds them.
inline __m128i loweredBlock(__m128i bytes) {
  const __m128i moved = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - 'A')));
  const __m128i upper = _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(0x80 + 26)));
  return _mm_or_si128(bytes, _mm_and_si128(upper, _mm_set1_epi8('a' - 'A')));
}

// Sixteen starts at a time, the starts in a text where a lowercased needle's first and last bytes
// both match the text read lowered: the candidates, which are then compared in full.
class NeedleEnds {
 public:
  explicit NeedleEnds(std::string_view needle)
      : first_(_mm_set1_epi8(needle.front())), last_(_mm_set1_epi8(needle.back())), lastAt_(needle.size() - 1) {}

  // A bit for each of the sixteen starts from `at`, which reads the needle's size plus 15 bytes.
  unsigned candidatesAt(const char* at) const {
    const __m128i atFirst = loweredBlock(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
    const __m128i atLast = loweredBlock(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + lastAt_)));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(atFirst, first_), _mm_cmpeq_epi8(atLast, last_))));
  }
  // The same for the thirty-two starts from `at`.
  std::uint32_t candidates32At(const char* at) const {
    return candidatesAt(at) | std::uint32_t{candidatesAt(at + 16)} << 16;
  }

 private:
  __m128i first_;
  __m128i last_;
  std::size_t lastAt_;
};
#endif

// Whether a candidate at `at`, whose first and last bytes match, matches the needle in full.
inline bool candidateMatches(const char* at, std::string_view needle) {
  return needle.size() <= 2 || sameLowered(at + 1, needle.data() + 1, needle.size() - 2);
}

}  // namespace scan_detail

// Thirty-two starts at a time: a start is a candidate when the needle's first and last bytes
// both match there, and only candidates are compared in full. What is left at the end, and a
// short text such as a categories text, is searched a start at a time.
template <typename OnMatch>
void forEachMatch(std::string_view text, std::string_view needle, OnMatch onMatch) {
  const std::size_t length = needle.size();
  if (length == 0 || length > text.size()) return;
  const std::size_t lastStart = text.size() - length;
  const char* const data = text.data();
  std::size_t start = 0;
#if defined(__SSE2__)
  constexpr std::size_t kBlock = 32;
  const scan_detail::NeedleEnds ends(needle);
  while (start + kBlock <= lastStart + 1) {
    // A match sends the scan on from where onMatch says; otherwise it goes on with the next block.
    std::size_t next = start + kBlock;
    for (std::uint32_t candidates = ends.candidates32At(data + start); candidates != 0; candidates &= candidates - 1) {
      const std::size_t at = start + static_cast<std::size_t>(__builtin_ctz(candidates));
      if (scan_detail::candidateMatches(data + at, needle)) {
        next = onMatch(at);
        break;
      }
    }
    start = next;
  }
#endif
  while (start <= lastStart) {
    if (scan_detail::sameLowered(data + start, needle.data(), length)) {
      start = onMatch(start);
    } else {
      ++start;
    }
  }
}

inline std::size_t findLowercasedShort(std::string_view text, std::string_view needle, const char* readableEnd) {
  const std::size_t length = needle.size();
  if (length > text.size()) return std::string_view::npos;
  const std::size_t starts = text.size() - length + 1;
  const char* const data = text.data();
#if defined(__SSE2__)
  const std::size_t blockedStarts = (starts + 31) / 32 * 32;
  if (static_cast<std::size_t>(readableEnd - data) >= blockedStarts + length - 1) {
    const scan_detail::NeedleEnds ends(needle);
    for (std::size_t at = 0; at < starts; at += 32) {
      std::uint32_t candidates = ends.candidates32At(data + at);
      if (starts - at < 32) candidates &= (std::uint32_t{1} << (starts - at)) - 1;
      for (; candidates != 0; candidates &= candidates - 1) {
        const std::size_t start = at + static_cast<std::size_t>(__builtin_ctz(candidates));
        if (scan_detail::candidateMatches(data + start, needle)) return start;
      }
    }
    return std::string_view::npos;
  }
#else
  (void)readableEnd;
#endif
  for (std::size_t at = 0; at < starts; ++at) {
    if (scan_detail::sameLowered(data + at, needle.data(), length)) return at;
  }
  return std::string_view::npos;
}

inline std::size_t findLowercased(std::string_view text, std::string_view needle, std::size_t from) {
  if (from > text.size() || needle.size() > text.size() - from) return std::string_view::npos;
  if (needle.empty()) return from;
  std::size_t found = std::string_view::npos;
  forEachMatch(text.substr(from), needle, [&](std::size_t at) {
    found = from + at;
    return text.size();
  });
  return found;
}

}  // namespace quorvane
