// Any spell file searched with any run of criteria, as a user changes them one step at a time: the
// hits of each search are the lines a plain filter picks, in an order that holds the collation
// and keeps lines that compare equal in file order, whatever the searches before kept for it and
// whichever of them ran out of memory. The file's lines are repeated, so that the list is split
// into many pieces over several threads.
//
// Input, a fixed-size header and then the file: a flags byte (bit 0: category group hidden; bits
// 1-2: collation locale; bit 3: points order; bits 4-7 unused); a split byte (bits 0-1: one to
// four threads; bits 2-4: 16 to 2,048 lines a piece); how many times the file's lines are
// repeated (bits 0-5: up to 64 times, 5,000 lines at most; bit 6: to 2,000 lines at least); a
// count byte and 4 bytes naming ticked boxes; the lowest and highest points (32-bit
// little-endian); the name filter (a length byte and 6 UTF-16 little-endian units) and the typed
// codes (a length byte and 12 units); then one byte a step after the first search (Step).
#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <optional>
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

// How many allocations, on any thread, are still to succeed before one fails; below zero, none
// fails.
std::atomic<long> allocationsBeforeFailure{-1};

}  // namespace

namespace {

void* allocate(std::size_t size) {
  if (allocationsBeforeFailure.load(std::memory_order_relaxed) >= 0 &&
      allocationsBeforeFailure.fetch_sub(1, std::memory_order_relaxed) == 0) {
    throw std::bad_alloc();
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

// The blocks of the forms of new not replaced here, which come from AddressSanitizer's own
// allocator as malloc's do, may be freed by those replaced.
extern "C" const char* __asan_default_options() { return "alloc_dealloc_mismatch=0"; }

namespace {

constexpr std::size_t kSteps = 12;
constexpr std::size_t kMostCopies = 64;
constexpr std::size_t kMostLines = 5000;
// The fewest lines of an input that asks for many; at 4,096 the orders are keyed in pieces.
constexpr std::size_t kManyLines = 2000;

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

// The file's text, `copies` times, each copy ending its last line, as one text; `source` tells of
// each of its lines which line of the file it is. The text counts as many times the bytes that
// decide between UTF-8 and Windows-1252, and starts with the file's byte-order mark, if any.
struct RepeatedLines {
  std::string bytes;
  std::vector<std::uint32_t> source;
};

RepeatedLines repeated(std::string_view fileBytes, std::size_t lineCount, std::size_t copies) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  std::string_view text = fileBytes.substr(0, fileBytes.find('\x1A'));
  RepeatedLines repeated;
  if (text.starts_with(kByteOrderMark)) {
    repeated.bytes = kByteOrderMark;
    text.remove_prefix(kByteOrderMark.size());
  }
  std::string copy(text);
  // A carriage return at the end and the line feed after it end the line once.
  if (!copy.empty() && copy.back() != '\n') copy += '\n';
  for (std::size_t k = 0; k < copies; ++k) {
    repeated.bytes += copy;
    for (std::size_t line = 0; line < lineCount; ++line) repeated.source.push_back(static_cast<std::uint32_t>(line));
  }
  return repeated;
}

Criteria referenceCriteria(const quorvane::SearchCriteria& criteria) {
  return {criteria.name,
          criteria.lowest,
          criteria.highest,
          criteria.order == quorvane::SortOrder::Points,
          criteria.categoriesShown,
          criteria.tickedCodes,
          criteria.typedCodes};
}

// The points value a hit line in points order starts with.
std::int64_t leadingPoints(std::string_view hitLine) { return pointsOf(hitLine.substr(0, hitLine.find(','))); }

// One step of a user's between two searches, from a byte: its low 3 bits say what, the others
// (`arg`) how.
enum class Step { TypeOn, TypeInFront, Erase, ClearOrRestore, SwitchOrder, Bounds, Categories, FailNextSearch };

class SearchRun {
 public:
  SearchRun(const File& file, const RepeatedLines& lines, const char* locale, quorvane::Search& search)
      : file_(file), lines_(lines), collation_(locale), search_(search) {}

  // Searches, the search's allocation `failing` failing where it is not negative, and checks the
  // hits against the reference unless the search ran out of memory.
  void searchAndCheck(const quorvane::SearchCriteria& criteria, long failing) {
    std::optional<quorvane::HitLines> found;
    allocationsBeforeFailure = failing;
    try {
      found = search_.RunSearch(criteria);
    } catch (const std::bad_alloc&) {
      check(failing >= 0, "a search runs out of memory only where an allocation fails");
    }
    allocationsBeforeFailure = -1;
    if (!found) return;

    check(found->order == criteria.order, "the hits read in the order searched for");
    const LineFilter filter(referenceCriteria(criteria), file_.utf8);
    std::vector<bool> passes(file_.lines.size());
    for (std::size_t line = 0; line < file_.lines.size(); ++line) passes[line] = filter.passes(file_.lines[line]);
    std::vector<std::uint32_t> expected;
    for (const std::uint32_t line : checkedOrder(criteria.order)) {
      if (passes[lines_.source[line]]) expected.push_back(line);
    }
    check(std::equal(found->lines.begin(), found->lines.end(), expected.begin(), expected.end()),
          "the hits are the lines the criteria pick, in the order of every line");
    check(quorvane::statusText(found->count()) == "There were " + std::to_string(expected.size()) + " hits",
          "the status counts the hits");
  }

 private:
  // Every line in `order`, checked the first time it is asked for: each line once, each hit line
  // as the reference composes it, in collation order behind the points in points order, and lines
  // that compare equal in file order.
  const std::vector<std::uint32_t>& checkedOrder(quorvane::SortOrder order) {
    std::vector<std::uint32_t>& checked = orders_[order == quorvane::SortOrder::Points];
    if (!checked.empty() || lines_.source.empty()) return checked;
    checked = search_.order(order);
    check(checked.size() == lines_.source.size(), "an order holds every line");
    std::vector<bool> seen(checked.size());
    for (const std::uint32_t line : checked) {
      check(line < seen.size() && !seen[line], "an order holds each line once");
      seen[line] = true;
    }
    const bool pointsOrder = order == quorvane::SortOrder::Points;
    std::vector<std::string> texts(file_.lines.size());
    for (std::size_t line = 0; line < file_.lines.size(); ++line)
      texts[line] = hitLine(file_.lines[line], pointsOrder, file_.utf8);
    std::string scratch;
    for (std::size_t line = 0; line < lines_.source.size(); ++line) {
      check(search_.hitLine(static_cast<std::uint32_t>(line), order, scratch) == texts[lines_.source[line]],
            "a hit line reads as the reference composes it");
    }
    const quorvane::Encoding encoding = search_.spellLines().encoding();
    for (std::size_t k = 1; k < checked.size(); ++k) {
      const auto holds = [k](bool holds, const char* property) {
        if (!holds)
          check(false,
                property + (" (lines " + std::to_string(k - 1) + " and " + std::to_string(k) + " of the order)"));
      };
      const std::string& before = texts[lines_.source[checked[k - 1]]];
      const std::string& after = texts[lines_.source[checked[k]]];
      if (pointsOrder) {
        const std::int64_t pointsBefore = leadingPoints(before);
        const std::int64_t pointsAfter = leadingPoints(after);
        holds(pointsBefore <= pointsAfter, "points hits are in increasing points value");
        if (pointsBefore != pointsAfter) continue;
      }
      const int compared = &before == &after ? 0 : collation_.compare(before, after, encoding);
      holds(compared <= 0, "hits are in collation order");
      holds(compared != 0 || checked[k - 1] < checked[k], "hits that compare equal are in file order");
    }
    return checked;
  }

  const File& file_;
  const RepeatedLines& lines_;
  const quorvane::Collation collation_;
  quorvane::Search& search_;
  std::vector<std::uint32_t> orders_[2];
};

// A character to type: one of the file's own, for most, or one of a few others.
char16_t typedCharacter(unsigned arg, std::string_view fileBytes) {
  static constexpr std::u16string_view kOthers = u"eirfbl E1,\u00E9\u00C9x\u20AC\xD83D";
  if (arg < kOthers.size()) return kOthers[arg];
  if (fileBytes.empty()) return u'e';
  const auto byte =
      static_cast<unsigned char>(fileBytes[fileBytes.size() * (arg - kOthers.size()) / (32 - kOthers.size())]);
  return byte < 0x80 ? char16_t{byte} : u'e';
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
  const std::uint8_t split = input.byte();
  const unsigned threads = 1 + (split & 3);
  const std::size_t linesPerPiece = std::size_t{16} << ((split >> 2) & 7);
  const std::uint8_t copiesByte = input.byte();
  const std::size_t copiesWanted = 1 + copiesByte % kMostCopies;
  const bool manyLines = (copiesByte & kMostCopies) != 0;
  const std::uint8_t tickCount = input.byte() % 5;
  std::array<bool, quorvane::kCategoryCount> ticked{};
  for (std::uint8_t slot = 0; slot < 4; ++slot) {
    const std::uint8_t box = input.byte();
    if (slot < tickCount) ticked[box % quorvane::kCategoryCount] = true;
  }
  // The window passes the ticked boxes' codes in the boxes' order.
  const auto tickedCodes = [&] {
    std::vector<std::string> codes;
    for (std::size_t box = 0; box < quorvane::kCategoryCount; ++box) {
      if (ticked[box]) codes.emplace_back(quorvane::kCategoryTable[box].code);
    }
    return codes;
  };
  criteria.tickedCodes = tickedCodes();
  criteria.lowest = static_cast<std::int32_t>(input.littleEndian(4));
  criteria.highest = static_cast<std::int32_t>(input.littleEndian(4));
  const std::int32_t lowest = criteria.lowest;
  const std::int32_t highest = criteria.highest;
  criteria.name = input.typed(6);
  const std::u16string name = criteria.name;
  criteria.typedCodes = input.typed(12);
  std::array<std::uint8_t, kSteps> steps{};
  for (std::uint8_t& step : steps) step = input.byte();

  const File file = readFile(input.rest());
  const std::size_t count = file.lines.size();
  const std::size_t copies = count == 0
                                 ? 1
                                 : std::clamp(std::max(copiesWanted, manyLines ? (kManyLines + count - 1) / count : 1),
                                              std::size_t{1}, std::max<std::size_t>(1, kMostLines / count));
  const RepeatedLines lines = repeated(input.rest(), count, copies);
  quorvane::Search search{quorvane::Collation(locale), threads, linesPerPiece};
  search.loadBytes(lines.bytes);
  check(search.spellLines().size() == lines.source.size(), "the repeated lines load as lines");
  check((search.spellLines().encoding() == quorvane::Encoding::Utf8) == file.utf8, "the file's encoding");
  const quorvane::HitLines all = search.listAllLines();
  for (std::uint32_t line = 0; line < all.count(); ++line) {
    check(all.lines[line] == line, "before any search every line is listed, in file order");
  }

  SearchRun run(file, lines, locale, search);
  run.searchAndCheck(criteria, -1);
  long failing = -1;
  for (const std::uint8_t step : steps) {
    const unsigned arg = step >> 3;
    switch (static_cast<Step>(step & 7)) {
      case Step::TypeOn:
        criteria.name += typedCharacter(arg, input.rest());
        break;
      case Step::TypeInFront:
        criteria.name.insert(criteria.name.begin(), typedCharacter(arg, input.rest()));
        break;
      case Step::Erase:
        criteria.name.resize(criteria.name.size() - std::min<std::size_t>(criteria.name.size(), 1 + arg % 3));
        break;
      case Step::ClearOrRestore:
        criteria.name = arg % 2 == 0 ? std::u16string() : name;
        break;
      case Step::SwitchOrder:
        criteria.order = criteria.order == quorvane::SortOrder::Alphabetical ? quorvane::SortOrder::Points
                                                                             : quorvane::SortOrder::Alphabetical;
        break;
      case Step::Bounds:
        // Bounds that hold every line's points, those of the input, or narrow ones.
        criteria.lowest = arg % 3 == 0 ? std::numeric_limits<std::int32_t>::min() : arg % 3 == 1 ? lowest : 0;
        criteria.highest = arg % 3 == 0   ? std::numeric_limits<std::int32_t>::max()
                           : arg % 3 == 1 ? highest
                                          : static_cast<std::int32_t>(arg);
        break;
      case Step::Categories:
        if (arg % 4 == 0) {
          criteria.categoriesShown = !criteria.categoriesShown;
        } else if (arg % 4 == 1) {
          ticked = {};
        } else if (arg % 4 == 2) {
          ticked[arg % quorvane::kCategoryCount] = !ticked[arg % quorvane::kCategoryCount];
        } else {
          criteria.typedCodes.clear();
        }
        criteria.tickedCodes = tickedCodes();
        break;
      case Step::FailNextSearch:
        failing = static_cast<long>(arg) * 3;
        continue;
    }
    run.searchAndCheck(criteria, failing);
    failing = -1;
  }
  return 0;
}
