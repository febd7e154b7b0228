#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace quorvane {

// One of the 34 category check boxes: its control name, caption, the category code it carries
// and its place in the category group (left, top, width; every box is 17 pixels high).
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

}  // namespace quorvane
