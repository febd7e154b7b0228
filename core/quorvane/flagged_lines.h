#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quorvane/categories.h"
#include "quorvane/hit_lines.h"
#include "quorvane/line_numbers.h"
#include "quorvane/search_criteria.h"

namespace quorvane {

// What a search flags lines for: its name filter, lowercased and in the file's encoding, its
// bounds and its wanted categories.
struct FlaggedFor {
  std::string nameFilter;
  std::int32_t lowest = 0;
  std::int32_t highest = 0;
  WantedCategories wanted;

  friend bool operator==(const FlaggedFor&, const FlaggedFor&) = default;
};

// Whether `words` of flags, a bit a line, flag every one of `lines` lines.
bool flagsEvery(std::span<const std::uint64_t> words, std::size_t lines);
// Whether `words` flag line `line`.
inline bool isFlaggedIn(std::span<const std::uint64_t> words, std::size_t line) {
  return (words[line / 64] >> (line % 64)) & 1u;
}
// Calls `visit(line)` for each line that words [firstWord, endWord) flag, in file order.
template <typename Visit>
void forEachFlagged(std::span<const std::uint64_t> words, std::size_t firstWord, std::size_t endWord,
                    const Visit& visit) {
  for (std::size_t word = firstWord; word < endWord; ++word) {
    for (std::uint64_t left = words[word]; left != 0; left &= left - 1)
      visit(static_cast<std::uint32_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(left))));
  }
}

// The lines a search flagged, one bit a loaded line in file order, kept for the next search with
// what they were flagged for and the hits listed from them. The flags are written only after
// rewrite, which makes them no search's until sealed, and gives them a new stamp: flags a search
// left part-way belong to no search, and what was kept for the flags before they were rewritten
// (the names of their lines, which name the stamp, and their hits) no longer belongs to them.
class FlaggedLines {
 public:
  // Tells one writing of the flags from every other.
  std::uint64_t stamp() const { return stamp_; }
  // What the flags hold a whole search's flags for; null while they hold none.
  const FlaggedFor* flaggedFor() const { return flaggedFor_ ? &*flaggedFor_ : nullptr; }
  // The hits listed in `order` from the flags as they are, where they were.
  std::optional<LineNumbers> listedIn(SortOrder order) const;
  // How many lines the flags as they are flag, where their hits were listed.
  std::optional<std::size_t> flaggedCount() const {
    return listed_ ? std::optional<std::size_t>(listed_->count()) : std::nullopt;
  }

  // The words of the flags to be written: as they are, or `words` words of `fill` each.
  std::span<std::uint64_t> rewrite();
  // Inline, so that a fill known where it is called is written as a block of bytes.
  std::span<std::uint64_t> rewrite(std::size_t words, std::uint64_t fill) {
    rewrite();
    words_.assign(words, fill);
    return words_;
  }
  // The flags hold a whole search's, flagged for `flaggedFor`.
  void seal(FlaggedFor flaggedFor);
  // The hits listed from the flags as sealed.
  void listed(const HitLines& hits);
  // Flags no line, for lines loaded afresh.
  void clear();

  // The flags as they are.
  std::span<const std::uint64_t> words() const { return words_; }
  // How many lines are flagged.
  std::size_t count() const;

  std::size_t bytesHeld() const { return words_.capacity() * sizeof(std::uint64_t); }

 private:
  std::vector<std::uint64_t> words_;
  std::uint64_t stamp_ = 0;
  std::optional<FlaggedFor> flaggedFor_;
  std::optional<HitLines> listed_;
};

}  // namespace quorvane
