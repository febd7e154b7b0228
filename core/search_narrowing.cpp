// A search that can only keep some of the last search's hits tests only their names.

#include <span>

#include "quorvane/search.h"
#include "quorvane/text.h"

namespace quorvane {

bool Search::narrowsFlagged(const FlaggedFor& searched) const {
  const FlaggedFor* const flagged = flagged_.flaggedFor();
  return flagged && searched.nameFilter.find(flagged->nameFilter) != std::string_view::npos &&
         searched.lowest == flagged->lowest && searched.highest == flagged->highest &&
         searched.wanted == flagged->wanted;
}

void Search::unflagNamesWithout(std::string_view nameFilter, const FlagsStretch& stretch, std::uint64_t narrowed,
                                std::span<std::uint64_t> words, FlaggedNames& names) {
  if (names.narrow(stretch, narrowed, nameFilter, words)) return;
  const std::size_t firstWord = stretch.firstWord;
  const std::size_t endWord = stretch.endWord;
  FlaggedNames::Keeping keeping =
      names.start({narrowed, firstWord, endWord}, nameFilter, namesRoom(firstWord, endWord));
  const char* const textEnd = spellLines_.text().data() + spellLines_.text().size();
  // The flagged lines lie scattered over the text: their names are fetched a few words ahead of
  // their tests, so that the fetches overlap.
  constexpr std::size_t kWordsAhead = 2;
  const auto flaggedLinesOf = [&](std::size_t word, const auto& visit) {
    forEachFlagged(words, word, word + 1, visit);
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
      const std::string_view name = spellLines_.name(line);
      const std::size_t match = findLowercasedShort(name, nameFilter, textEnd);
      kept |= std::uint64_t{match != std::string_view::npos} << (line % 64);
      if (match != std::string_view::npos) keeping.add(name.substr(match));
    });
    words[word] = kept;
  }
}

}  // namespace quorvane
