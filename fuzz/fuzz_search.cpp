// Any spell file searched with any criteria: the hits are the lines a plain filter picks, sorted,
// and the status line counts them.
//
// Input, a fixed-size header and then the file: a flags byte (bit 0: category group hidden; bits
// 1-2: collation locale; bit 3: points order, with bits 4-7 choosing which non-zero sort index);
// a count byte and 4 bytes naming ticked boxes; the lowest and highest points (32-bit
// little-endian); the name filter (a length byte and 6 UTF-16 little-endian units) and the typed
// codes (a length byte and 12 units).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "fake_form.h"
#include "quorvane/categories.h"
#include "quorvane/collation.h"
#include "quorvane/search.h"
#include "reference_lines.h"
#include "reference_points.h"
#include "reference_search.h"

using namespace quorvane::reference;

namespace {

class InputReader {
 public:
  explicit InputReader(std::string_view input) : rest_(input) {}

  std::uint8_t byte() {
    if (rest_.empty()) return 0;
    const auto value = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return value;
  }
  std::uint32_t littleEndian(int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= std::uint32_t{byte()} << (8 * i);
    return value;
  }
  // A length byte, then `slots` UTF-16 units of which the first length count; the fixed size keeps
  // the file in place when a length changes.
  std::u16string typed(std::size_t slots) {
    const std::size_t length = byte() % (slots + 1);
    std::u16string text;
    for (std::size_t slot = 0; slot < slots; ++slot) {
      const auto unit = static_cast<char16_t>(littleEndian(2));
      if (slot < length) text += unit;
    }
    return text;
  }
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
};

// The plain form of the core's tests, also checking that the hit lines it is handed hold as many
// lines as they count.
struct Form : quorvane::testing_support::FakeForm {
  void setResults(const quorvane::HitLines& hits) override {
    FakeForm::setResults(hits);
    check(results.size() == hits.count, "the hit lines hold as many lines as they count");
  }
};

Criteria criteriaOf(const Form& form) {
  Criteria criteria{form.name, form.low, form.high, form.sort != 0, form.shown, {}, form.typedCodes};
  for (std::size_t box = 0; box < quorvane::kCategoryCount; ++box) {
    if (form.ticked[box]) criteria.tickedCodes.push_back(form.categoryCode(box));
  }
  return criteria;
}

// The points value a hit line in points order starts with.
std::int64_t leadingPoints(std::string_view hitLine) { return pointsOf(hitLine.substr(0, hitLine.find(','))); }

void checkSorted(const std::vector<std::string>& results, bool pointsOrder, const quorvane::Collation& collation,
                 quorvane::Encoding encoding) {
  for (std::size_t i = 1; i < results.size(); ++i) {
    const std::string at = " (hits " + std::to_string(i - 1) + " and " + std::to_string(i) + ")";
    const bool collated = collation.compare(results[i - 1], results[i], encoding) <= 0;
    if (!pointsOrder) {
      check(collated, "alphabetical hits are in collation order" + at);
      continue;
    }
    const std::int64_t before = leadingPoints(results[i - 1]);
    const std::int64_t after = leadingPoints(results[i]);
    check(before <= after, "points hits are in increasing points value" + at);
    check(before != after || collated, "hits of equal points value are in collation order" + at);
  }
}

void searchAndCheck(quorvane::Search& search, const File& file, Form& form, const quorvane::Collation& collation) {
  form.resultUpdates = 0;
  form.status.clear();
  search.RunSearch(form);
  check(form.resultUpdates == 1, "a search hands over its hit lines once");

  std::vector<std::string> expected = hits(file, criteriaOf(form));
  check(form.status == "There were " + std::to_string(expected.size()) + " hits", "the status counts the hits");
  checkSorted(form.results, form.sort != 0, collation, search.spellLines().encoding());

  std::vector<std::string> listed = form.results;
  std::sort(listed.begin(), listed.end());
  std::sort(expected.begin(), expected.end());
  check(listed == expected, "the hits are the lines the criteria pick");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputReader input(std::string_view(reinterpret_cast<const char*>(data), size));
  Form form;
  const std::uint8_t flags = input.byte();
  form.shown = (flags & 1) == 0;
  static const char* const kLocales[] = {"", "de", "sv", "tr"};
  const char* const locale = kLocales[(flags >> 1) & 3];
  const int pointsIndex = (flags >> 4) == 15 ? -1 : 1 + (flags >> 4);
  form.sort = (flags & 8) != 0 ? pointsIndex : 0;
  const std::uint8_t tickCount = input.byte() % 5;
  for (std::uint8_t slot = 0; slot < 4; ++slot) {
    const std::uint8_t box = input.byte();
    if (slot < tickCount) form.ticked[box % quorvane::kCategoryCount] = true;
  }
  form.low = static_cast<std::int32_t>(input.littleEndian(4));
  form.high = static_cast<std::int32_t>(input.littleEndian(4));
  form.name = input.typed(6);
  form.typedCodes = input.typed(12);

  const std::string_view bytes = input.rest();
  quorvane::Search search{quorvane::Collation(locale)};
  search.loadBytes(bytes);
  const File file = readFile(bytes);
  check((search.spellLines().encoding() == quorvane::Encoding::Utf8) == file.utf8, "the file's encoding");
  const std::vector<std::string_view> allLines = search.listAllLines().lines();
  check(std::equal(allLines.begin(), allLines.end(), file.lines.begin(), file.lines.end()),
        "before any search every line is listed, in file order");

  // Both orders on the same search, as a user switching the order does, then the first again,
  // which lists the same lines in the same order.
  const quorvane::Collation collation(locale);
  const int firstSort = form.sort;
  searchAndCheck(search, file, form, collation);
  const std::vector<std::string> firstResults = form.results;
  form.sort = firstSort == 0 ? pointsIndex : 0;
  searchAndCheck(search, file, form, collation);
  form.sort = firstSort;
  search.RunSearch(form);
  check(form.results == firstResults, "searching again lists the same lines in the same order");
  return 0;
}
