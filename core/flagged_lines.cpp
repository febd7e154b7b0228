#include "quorvane/flagged_lines.h"

#include <algorithm>
#include <bit>

namespace quorvane {

std::optional<LineNumbers> FlaggedLines::listedIn(SortOrder order) const {
  if (!listed_ || listed_->order != order) return std::nullopt;
  return listed_->lines;
}

std::span<std::uint64_t> FlaggedLines::rewrite() {
  ++stamp_;
  flaggedFor_.reset();
  listed_.reset();
  return words_;
}

void FlaggedLines::seal(FlaggedFor flaggedFor) {
  flaggedFor_ = std::move(flaggedFor);
  listed_.reset();
}

void FlaggedLines::listed(const HitLines& hits) { listed_ = hits; }

void FlaggedLines::clear() {
  rewrite();
  words_ = {};
}

std::size_t FlaggedLines::count() const {
  std::size_t flagged = 0;
  for (const std::uint64_t word : words_) flagged += static_cast<std::size_t>(std::popcount(word));
  return flagged;
}

// Every word but the last is full, and the last holds a flag for each line left; the first word
// that is not full ends the look.
bool flagsEvery(std::span<const std::uint64_t> words, std::size_t lines) {
  if (words.size() != (lines + 63) / 64) return false;
  if (words.empty()) return true;
  const std::size_t rest = lines % 64;
  const std::uint64_t lastFull = rest == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << rest) - 1;
  return std::all_of(words.begin(), words.end() - 1, [](std::uint64_t word) { return word == ~std::uint64_t{0}; }) &&
         words.back() == lastFull;
}

}  // namespace quorvane
