#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvane {

enum class SortOrder { Alphabetical, Points };

// What one search asks for, gathered from the window's controls when the search starts.
struct SearchCriteria {
  std::u16string name;
  std::int32_t lowest = 0;
  std::int32_t highest = 250;
  SortOrder order = SortOrder::Alphabetical;
  // While the category group is shown the ticked codes count, otherwise the typed ones.
  bool categoriesShown = true;
  // The codes of the ticked category boxes, in the boxes' order, as the boxes carry them.
  std::vector<std::string> tickedCodes;
  std::u16string typedCodes;

  bool operator==(const SearchCriteria&) const = default;
};

}  // namespace quorvane
