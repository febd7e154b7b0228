#pragma once

#include <memory>

#include "quorvane/hit_lines.h"
#include "quorvane/search.h"
#include "ui/line_source.h"

namespace quorvane {

// A search's hit lines as the results area reads them: each line's text is composed and
// decoded only when the area asks for it, that is for the lines it shows.
class HitLinesSource : public ui::LineSource {
 public:
  // Keeps the search, whose lines the hits point into, for as long as the area shows them.
  HitLinesSource(std::shared_ptr<const Search> search, HitLines hits);

  qsizetype lineCount() const override;
  QString line(qsizetype index) const override;
  // From the lines' index: only the lines of a UTF-8 file are read.
  qsizetype lengthOf(qsizetype first, qsizetype end) const override;
  // Many runs are split over the search's threads: a million hits' lengths are read from all over
  // the lines' index, and each thread waits for its own reads.
  void runLengths(qsizetype first, qsizetype stride, qsizetype count, qsizetype* lengths) const override;

 private:
  std::shared_ptr<const Search> search_;
  HitLines hits_;
};

}  // namespace quorvane
