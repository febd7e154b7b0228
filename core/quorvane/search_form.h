#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvane {

struct HitLines;

// What a search reads from the window and writes back to it. The window implements it with its
// controls; nothing else of the window is known to the search.
class SearchForm {
 public:
  virtual ~SearchForm() = default;

  virtual std::u16string nameText() const = 0;
  virtual std::int32_t minPoints() const = 0;
  virtual std::int32_t maxPoints() const = 0;
  // 0 is alphabetical order, any other index points order.
  virtual int sortIndex() const = 0;

  virtual bool categoriesShown() const = 0;
  // The category boxes in the order of kCategoryTable.
  virtual bool categoryTicked(std::size_t box) const = 0;
  virtual std::string categoryCode(std::size_t box) const = 0;
  virtual std::u16string categoryText() const = 0;

  virtual void setResults(const HitLines& hits) = 0;
  virtual void setStatus(const std::string& status) = 0;
};

}  // namespace quorvane
