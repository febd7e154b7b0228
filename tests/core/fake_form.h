/*
 * Stands in for the search window in tests, without any widgets. A test sets the input fields, the
 * code under test reads them through the SearchForm overrides, and what it hands back lands in the
 * results and status fields for the test to inspect.
 */
#pragma once

#include <array>
#include <string>

#include "quorvane/categories.h"
#include "quorvane/search.h"
#include "quorvane/search_form.h"

namespace quorvane::testing_support {

// The window's controls as plain fields, starting as the window does.
struct FakeForm : SearchForm {
  std::u16string name;
  std::int32_t low = 0;
  std::int32_t high = 250;
  int sort = 0;
  bool shown = true;
  std::array<bool, kCategoryCount> ticked{};
  std::u16string typedCodes;

  std::vector<std::string> results;
  std::string status = "Statuspanel";
  // Grows on every setResults call, even one that brings the same lines, so a test can tell a
  // repeated update from none.
  int resultUpdates = 0;

  // Only ever ticks; a name that is not in the table changes nothing and reports nothing.
  void tick(std::string_view boxName) {
    for (std::size_t i = 0; i < kCategoryCount; ++i) {
      if (kCategoryTable[i].boxName == boxName) ticked[i] = true;
    }
  }

  std::u16string nameText() const override { return name; }
  std::int32_t minPoints() const override { return low; }
  std::int32_t maxPoints() const override { return high; }
  int sortIndex() const override { return sort; }
  bool categoriesShown() const override { return shown; }
  bool categoryTicked(std::size_t box) const override { return ticked[box]; }
  std::string categoryCode(std::size_t box) const override { return std::string(kCategoryTable[box].code); }
  std::u16string categoryText() const override { return typedCodes; }
  void setResults(const HitLines& hits) override {
    const std::vector<std::string_view> lines = hits.lines();
    // Copies the text behind the views, replacing the previous results.
    results.assign(lines.begin(), lines.end());
    ++resultUpdates;
  }
  void setStatus(const std::string& text) override { status = text; }
};

}  // namespace quorvane::testing_support
