#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "quorvane/encoding.h"

namespace quorvane {

class SearchForm;

// One of the 34 category check boxes: its control name, caption, code and place in the
// category group (left, top, width; every box is 17 pixels high).
struct CategoryBox {
  std::string_view boxName;
  std::string_view caption;
  std::string_view code;
  int left;
  int top;
  int width;
};

inline constexpr std::size_t kCategoryCount = 34;
inline constexpr int kCategoryBoxHeight = 17;

// The category boxes in creation order, which is also their tab order.
extern const std::array<CategoryBox, kCategoryCount> kCategoryTable;

// The lowercased codes a search asks for, in the order they were gathered.
using WantedCategories = std::vector<std::string>;

// Rebuilds `wanted` from the form: the ticked boxes' codes while the category group is shown,
// otherwise the codes typed into the category edit (in the file's `encoding`), separated by
// runs of spaces.
void GetCategories(const SearchForm& form, WantedCategories& wanted, Encoding encoding);

// Whether every wanted code occurs in the lowercased categories text.
bool MatchCategory(const WantedCategories& wanted, std::string_view lowercasedCategories);

}  // namespace quorvane
