// Any spell file searched with any criteria: the hits are the lines a plain filter picks, sorted,
// and the status line counts them.
//
// Input, a fixed-size header and then the file: a flags byte (bit 0: category group hidden; bits
// 1-2: collation locale; bit 3: points order; bits 4-7 unused);
// a count byte and 4 bytes naming ticked boxes; the lowest and highest points (32-bit
// little-endian); the name filter (a length byte and 6 UTF-16 little-endian units) and the typed
// codes (a length byte and 12 units).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "quorvane/collation.h"
#include "quorvane/search.h"
#include "quorvane/search_criteria.h"
#include "reference_lines.h"
#include "reference_points.h"
#include "reference_search.h"
#include "window/category_table.h"

using namespace quorvane::test;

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

Criteria referenceCriteria(const quorvane::SearchCriteria& criteria) {
  return {criteria.name,
          criteria.lowest,
          criteria.highest,
          criteria.order == quorvane::SortOrder::Points,
          criteria.categoriesShown,
          criteria.tickedCodes,
          criteria.typedCodes};
}

// The texts of the hit lines, as the window shows them.
std::vector<std::string> textsOf(const quorvane::Search& search, const quorvane::HitLines& hits) {
  std::vector<std::string> texts;
  std::string scratch;
  for (const std::uint32_t line : hits.lines) texts.emplace_back(search.hitLine(line, hits.order, scratch));
  return texts;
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

std::vector<std::string> searchAndCheck(quorvane::Search& search, const File& file,
                                        const quorvane::SearchCriteria& criteria,
                                        const quorvane::Collation& collation) {
  const quorvane::HitLines& found = search.RunSearch(criteria);
  check(found.order == criteria.order, "the hits read in the order searched for");
  const std::vector<std::string> results = textsOf(search, found);
  std::vector<std::string> expected = hits(file, referenceCriteria(criteria));
  check(quorvane::statusText(found.count()) == "There were " + std::to_string(expected.size()) + " hits",
        "the status counts the hits");
  checkSorted(results, criteria.order == quorvane::SortOrder::Points, collation, search.spellLines().encoding());

  std::vector<std::string> listed = results;
  std::sort(listed.begin(), listed.end());
  std::sort(expected.begin(), expected.end());
  check(listed == expected, "the hits are the lines the criteria pick");
  return results;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputReader input(std::string_view(reinterpret_cast<const char*>(data), size));
  quorvane::SearchCriteria criteria;
  const std::uint8_t flags = input.byte();
  criteria.categoriesShown = (flags & 1) == 0;
  static const char* const kLocales[] = {"", "de", "sv", "tr"};
  const char* const locale = kLocales[(flags >> 1) & 3];
  criteria.order = (flags & 8) != 0 ? quorvane::SortOrder::Points : quorvane::SortOrder::Alphabetical;
  const std::uint8_t tickCount = input.byte() % 5;
  std::array<bool, quorvane::kCategoryCount> ticked{};
  for (std::uint8_t slot = 0; slot < 4; ++slot) {
    const std::uint8_t box = input.byte();
    if (slot < tickCount) ticked[box % quorvane::kCategoryCount] = true;
  }
  // The window passes the ticked boxes' codes in the boxes' order.
  for (std::size_t box = 0; box < quorvane::kCategoryCount; ++box) {
    if (ticked[box]) criteria.tickedCodes.emplace_back(quorvane::kCategoryTable[box].code);
  }
  criteria.lowest = static_cast<std::int32_t>(input.littleEndian(4));
  criteria.highest = static_cast<std::int32_t>(input.littleEndian(4));
  criteria.name = input.typed(6);
  criteria.typedCodes = input.typed(12);

  const std::string_view bytes = input.rest();
  quorvane::Search search{quorvane::Collation(locale)};
  search.loadBytes(bytes);
  const File file = readFile(bytes);
  check((search.spellLines().encoding() == quorvane::Encoding::Utf8) == file.utf8, "the file's encoding");
  const std::vector<std::string> allLines = textsOf(search, search.listAllLines());
  check(std::equal(allLines.begin(), allLines.end(), file.lines.begin(), file.lines.end()),
        "before any search every line is listed, in file order");

  // Both orders on the same search, as a user switching the order does, then the first again,
  // which lists the same lines in the same order.
  const quorvane::Collation collation(locale);
  const std::vector<std::string> firstResults = searchAndCheck(search, file, criteria, collation);
  const quorvane::SortOrder firstOrder = criteria.order;
  criteria.order =
      firstOrder == quorvane::SortOrder::Alphabetical ? quorvane::SortOrder::Points : quorvane::SortOrder::Alphabetical;
  searchAndCheck(search, file, criteria, collation);
  criteria.order = firstOrder;
  check(textsOf(search, search.RunSearch(criteria)) == firstResults,
        "searching again lists the same lines in the same order");

  // The first search above may have waited for its order; with both orders ready beforehand the
  // same search lists the same lines in the same order.
  quorvane::Search ready{quorvane::Collation(locale)};
  ready.loadBytes(bytes);
  ready.order(quorvane::SortOrder::Alphabetical);
  ready.order(quorvane::SortOrder::Points);
  check(textsOf(ready, ready.RunSearch(criteria)) == firstResults,
        "a search lists the same lines whether its order was ready or still being worked out");

  // One more character typed, as the last one again: a search that looks only at the last hits
  // finds what the reference does, in the same order as one that starts afresh.
  criteria.name += criteria.name.empty() ? u'a' : criteria.name.back();
  const std::vector<std::string> typedOn = searchAndCheck(search, file, criteria, collation);
  quorvane::Search fresh{quorvane::Collation(locale)};
  fresh.loadBytes(bytes);
  check(textsOf(fresh, fresh.RunSearch(criteria)) == typedOn, "a search typed on lists what a fresh one does");
  return 0;
}
