// A search that can only keep some of the last search's hits tests only their names.

#include <bit>

#include "quorvane/search.h"
#include "quorvane/text.h"

namespace quorvane {
namespace {

// Whether the short `name`, read with A-Z as a-z, holds the lowercased, non-empty `filter`: a
// start at a time, which for a name beats setting up a scan of blocks.
bool nameHolds(std::string_view name, std::string_view filter) {
  if (filter.size() > name.size()) return false;
  for (std::size_t at = 0; at <= name.size() - filter.size(); ++at) {
    if (scan_detail::lowered(name[at]) == filter[0] &&
        scan_detail::sameLowered(name.data() + at + 1, filter.data() + 1, filter.size() - 1)) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool Search::narrowsFlagged(const SearchCriteria& criteria, std::string_view nameFilter) const {
  return flagged_ && nameFilter.find(flagged_->nameFilter) != std::string_view::npos &&
         criteria.lowest == flagged_->lowest && criteria.highest == flagged_->highest &&
         wantedCategories_ == flagged_->wanted;
}

void Search::unflagNamesWithout(std::string_view nameFilter, std::size_t firstWord, std::size_t endWord) {
  // The flagged lines lie scattered over the text: their names are fetched a few words ahead of
  // their tests, so that the fetches overlap.
  constexpr std::size_t kWordsAhead = 2;
  const auto flaggedLinesOf = [&](std::size_t word, auto visit) {
    for (std::uint64_t left = isHit_[word]; left != 0; left &= left - 1) {
      visit(word * 64 + static_cast<std::size_t>(std::countr_zero(left)));
    }
  };
  const auto fetchNames = [&](std::size_t word) {
    if (word < endWord)
      flaggedLinesOf(word, [&](std::size_t line) { __builtin_prefetch(spellLines_.name(line).data()); });
  };
  for (std::size_t word = firstWord; word < firstWord + kWordsAhead; ++word) fetchNames(word);
  for (std::size_t word = firstWord; word < endWord; ++word) {
    fetchNames(word + kWordsAhead);
    std::uint64_t kept = 0;
    flaggedLinesOf(word, [&](std::size_t line) {
      const bool holds = nameFilter.empty() || nameHolds(spellLines_.name(line), nameFilter);
      kept |= std::uint64_t{holds} << (line % 64);
    });
    isHit_[word] = kept;
  }
}

}  // namespace quorvane
