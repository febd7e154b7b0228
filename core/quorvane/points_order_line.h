#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "quorvane/encoding.h"

namespace quorvane {

// How a spell line reads in points order: its points, a comma, its name, a comma and its
// categories, its fields as divideLine finds them, cut to the longest text allowed. A line with both
// its commas reads as its own characters in another order: its points moved in front of its name,
// the second comma and the categories where they are. The sort reads the keys of such lines from
// the line itself, by at and inLine.
class PointsOrderLine {
 public:
  static constexpr std::size_t npos = std::string_view::npos;

  explicit PointsOrderLine(std::string_view line)
      : line_(line), nameSize_(line.find(',')), pointsEnd_(nameSize_ == npos ? npos : line.find(',', nameSize_ + 1)) {}

  // Whether it reads as the line's own characters in another order, as many as the line's: whether
  // the line has both its commas.
  bool rearrangesLine() const { return pointsEnd_ != npos; }

  // For a line it rearranges: its character at `at`, below the line's size, and where in the line
  // its `count` characters from `at` lie one after another; npos where they do not.
  char at(std::size_t at) const {
    const std::size_t points = pointsSize();
    if (at < points) return line_[nameSize_ + 1 + at];
    if (at == points) return ',';
    if (at <= points + nameSize_) return line_[at - points - 1];
    return line_[at];
  }
  std::size_t inLine(std::size_t at, std::size_t count) const {
    const std::size_t points = pointsSize();
    if (at + count <= points) return nameSize_ + 1 + at;
    if (at > points && at + count <= points + 1 + nameSize_) return at - points - 1;
    if (at > points + nameSize_ && at + count <= line_.size()) return at;
    return npos;
  }
  std::string_view line() const { return line_; }

  // Appends it to `out`, cut to the longest text allowed.
  void appendTo(std::string& out, Encoding encoding) const;

 private:
  std::size_t pointsSize() const { return pointsEnd_ - nameSize_ - 1; }

  std::string_view line_;
  std::size_t nameSize_;   // where the first comma is; npos without one
  std::size_t pointsEnd_;  // where the second comma is; npos without one
};

}  // namespace quorvane
