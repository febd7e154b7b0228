#include "quorvane/points_order_line.h"

#include "quorvane/text.h"

namespace quorvane {

// A line without a comma is all categories; with one, a name and categories.
void PointsOrderLine::appendTo(std::string& out, Encoding encoding) const {
  const std::size_t start = out.size();
  const std::size_t nameSize = nameSize_ == npos ? 0 : nameSize_;
  const std::size_t categoriesStart = rearrangesLine() ? pointsEnd_ + 1 : nameSize_ == npos ? 0 : nameSize_ + 1;
  if (rearrangesLine()) out.append(line_.substr(nameSize_ + 1, pointsSize()));
  out.append(1, ',').append(line_.substr(0, nameSize)).append(1, ',').append(line_.substr(categoriesStart));
  const std::string_view appended = std::string_view(out).substr(start);
  out.resize(start + cutToMaxLength(appended, encoding).size());
}

}  // namespace quorvane
