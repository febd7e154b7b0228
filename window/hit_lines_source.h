#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "quorvane/hit_lines.h"
#include "quorvane/hits_awaiting_order.h"
#include "quorvane/search.h"
#include "ui/line_source.h"

namespace quorvane {

// A search's hit lines as the results area reads them: each line's text is composed and
// decoded only when the area asks for it, that is for the lines it shows. Hits whose order is
// still being worked out read as they will once it is: the first and the last of them at once,
// any other once all of them are listed, which a question about one lists there and then.
class HitLinesSource : public ui::LineSource {
 public:
  // Keeps the search, whose lines the hits point into, for as long as the area shows them.
  HitLinesSource(std::shared_ptr<const Search> search, HitLines hits);
  // The hits of `awaiting`, all of which `listAll` lists, waiting for their order.
  HitLinesSource(std::shared_ptr<const Search> search, HitsAwaitingOrder awaiting,
                 std::function<HitLines(const HitsAwaitingOrder&)> listAll);

  SortOrder order() const { return order_; }
  // Whether every hit is listed, as always but while their order was worked out.
  bool allListed() const { return hits_.has_value(); }
  // Whether all the hits can be listed without a wait for their order.
  bool orderReady() const { return hits_ || search_->orderReady(awaiting_->order); }
  // Lists every hit, waiting for their order where it is not ready yet; what the lines read stays.
  void listAll() const;

  qsizetype lineCount() const override;
  QString line(qsizetype index) const override;
  // From the lines' index: only the lines of a UTF-8 file are read.
  qsizetype lengthOf(qsizetype first, qsizetype end) const override;
  // Of hits not all listed yet, from their flags, over the search's threads.
  std::optional<qsizetype> wholeLength() const override;
  // Many runs are split over the search's threads: a million hits' lengths are read from all over
  // the lines' index, and each thread waits for its own reads.
  void runLengths(qsizetype first, qsizetype stride, qsizetype count, qsizetype* lengths) const override;

 private:
  // Calls `visit` with the spell line of each hit of [first, end), listing every hit first where
  // some of them are not listed yet.
  template <typename Visit>
  void forEachHit(qsizetype first, qsizetype end, const Visit& visit) const;
  // Lists every hit where some of [first, end) are not listed yet.
  void listAllFor(qsizetype first, qsizetype end) const;

  std::shared_ptr<const Search> search_;
  SortOrder order_;
  qsizetype count_;
  // All the hits; until they are listed, the ends of their list, and what lists them.
  mutable std::optional<HitLines> hits_;
  std::optional<HitsAwaitingOrder> awaiting_;
  std::function<HitLines(const HitsAwaitingOrder&)> listAll_;
  mutable std::optional<qsizetype> wholeLength_;
};

}  // namespace quorvane
