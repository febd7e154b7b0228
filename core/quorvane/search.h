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
  // Appends `lineCount` lines joined by line feeds.
  void appendLines(std::string_view joined, std::size_t lineCount);
  std::vector<std::string_view> lines() const;

 private:
  void startLine();
};

// The hit line of a spell line in points order: points, name and categories, cut to the
// longest text allowed.
std::string pointsOrderLine(std::string_view line, Encoding encoding);
void appendPointsOrderLine(const LineFields& fields, Encoding encoding, std::string& out);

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
  const std::vector<std::uint32_t>& order(SortOrder sortOrder) { return lineOrder(sortOrder).lines; }

 private:
  // One order of all spell lines, with their hit lines laid out in that order, so that a search
  // copies each run of consecutive hits in one piece.
  struct LineOrder {
    std::vector<std::uint32_t> lines;
    std::vector<std::uint16_t> lengths;  // of each hit line in `text`
    std::string text;                    // the hit lines, each followed by a line feed
  };

  const LineOrder& lineOrder(SortOrder sortOrder);
  void forgetOrders();

  Collation collation_;
  SpellLines spellLines_;
  HitLines hitLines_;
  WantedCategories wantedCategories_;
  std::vector<std::uint8_t> isHit_;  // one flag a line, in file order
  std::optional<LineOrder> alphabeticalOrder_;
  std::optional<LineOrder> pointsOrder_;
};

}  // namespace quorvane
