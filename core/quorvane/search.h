#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvane/categories.h"
#include "quorvane/collation.h"
#include "quorvane/encoding.h"
#include "quorvane/search_criteria.h"
#include "quorvane/spell_lines.h"

namespace quorvane {

// The lines a search lists: line numbers into the loaded spell lines, in the order they are
// listed. `order` also decides how each hit line reads (Search::hitLine).
struct HitLines {
  std::vector<std::uint32_t> lines;
  SortOrder order = SortOrder::Alphabetical;

  std::size_t count() const { return lines.size(); }
};

// The hit line of a spell line in points order, appended to `out`: points, name and categories,
// cut to the longest text allowed.
void appendPointsOrderLine(std::string_view line, Encoding encoding, std::string& out);

std::string statusText(std::size_t hitCount);

// The search and the lists it works on: the loaded spell lines, the last search's hits and
// wanted categories. Both orders of the lines are fixed by the file; each is worked out the
// first time a search needs it and kept until the next load.
class Search {
 public:
  explicit Search(Collation collation = Collation::forUserLocale());

  // Loads a spell file; throws LoadError as SpellLines::loadFile does, after which the lines
  // read so far are searched.
  void load(const std::string& path);
  void loadBytes(std::string_view bytes);

  // Every spell line in file order, unsorted and unfiltered, reading as loaded.
  const HitLines& listAllLines();

  // The spell lines that pass the criteria, in the criteria's order.
  const HitLines& RunSearch(const SearchCriteria& criteria);

  // The text listed for spell line `line` in `order`: the line as loaded in alphabetical order,
  // its points-order line otherwise, composed in `scratch`.
  std::string_view hitLine(std::uint32_t line, SortOrder order, std::string& scratch) const;

  const SpellLines& spellLines() const { return spellLines_; }

  // The line numbers in the given order, worked out on first use.
  const std::vector<std::uint32_t>& order(SortOrder sortOrder);

 private:
  void forgetOrders();

  Collation collation_;
  SpellLines spellLines_;
  HitLines hitLines_;
  WantedCategories wantedCategories_;
  std::vector<std::uint8_t> isHit_;  // one flag a line, in file order
  std::optional<std::vector<std::uint32_t>> alphabeticalOrder_;
  std::optional<std::vector<std::uint32_t>> pointsOrder_;
};

}  // namespace quorvane
