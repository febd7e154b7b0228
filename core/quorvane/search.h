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
#include "quorvane/spell_lines.h"

namespace quorvane {

class SearchForm;

enum class SortOrder { Alphabetical, Points };

// The lines a search lists, handed to the window in one piece: `text` holds them joined by
// line feeds, in the file's encoding.
struct HitLines {
  std::string text;
  std::size_t count = 0;
  Encoding encoding = Encoding::Windows1252;

  void clear();
  void append(std::string_view line);
  // Appends the hit line of a spell line in points order.
  void appendInPointsOrder(std::string_view line);
  std::vector<std::string_view> lines() const;

 private:
  void startLine();
};

// The hit line of a spell line in points order: points, name and categories, cut to the
// longest text allowed.
std::string pointsOrderLine(std::string_view line, Encoding encoding);

std::string statusText(std::size_t hitCount);

// The search and the three lists it works on: the loaded spell lines, the last search's hits
// and wanted categories. Both orders of the lines are fixed by the file; each is worked out
// the first time a search needs it and kept until the next load.
class Search {
 public:
  explicit Search(Collation collation = Collation::forUserLocale());

  // Loads a spell file; throws LoadError as SpellLines::loadFile does, after which the lines
  // read so far are searched.
  void load(const std::string& path);
  void loadBytes(std::string_view bytes);

  // Fills the hit lines with every spell line in file order, unsorted and unfiltered.
  const HitLines& listAllLines();

  // Filters the spell lines by the form's criteria, in the form's order, and writes the hit lines
  // and the status text to the form.
  void RunSearch(SearchForm& form);

  const SpellLines& spellLines() const { return spellLines_; }
  const HitLines& hitLines() const { return hitLines_; }
  const WantedCategories& wantedCategories() const { return wantedCategories_; }

  // The line numbers in the given order, worked out on first use.
  const std::vector<std::uint32_t>& order(SortOrder sortOrder);

 private:
  void forgetOrders();

  Collation collation_;
  SpellLines spellLines_;
  HitLines hitLines_;
  WantedCategories wantedCategories_;
  std::optional<std::vector<std::uint32_t>> alphabeticalOrder_;
  std::optional<std::vector<std::uint32_t>> pointsOrder_;
};

}  // namespace quorvane
