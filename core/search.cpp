#include "quorvane/search.h"

#include <algorithm>
#include <numeric>

#include "quorvane/text.h"

namespace quorvane {
namespace {

// A line's place in an order: first its group (the points value in points order), then its sort
// key, whose first sixteen bytes are held here (most significant first) so that most comparisons
// need not look at the key itself, then its line number.
struct KeyedLine {
  std::uint64_t prefix[2];
  std::uint32_t line;
  std::int16_t group;
  std::uint16_t keyLength;
  std::size_t keyStart;
};

class SortKeys {
 public:
  static constexpr std::size_t kTypicalKeyLength = 48;

  SortKeys(const Collation& collation, Encoding encoding, std::size_t count)
      : collation_(collation), encoding_(encoding) {
    lines_.reserve(count);
    keys_.reserve(count * kTypicalKeyLength);
  }

  // Adds the next line, in file order.
  void add(std::string_view text, std::int16_t group) {
    const std::size_t start = keys_.size();
    collation_.appendSortKey(text, encoding_, keys_);
    const std::size_t length = keys_.size() - start;
    KeyedLine keyed{{0, 0}, static_cast<std::uint32_t>(lines_.size()), group, static_cast<std::uint16_t>(length), start};
    for (std::size_t i = 0; i < 16; ++i) {
      std::uint64_t& prefix = keyed.prefix[i / 8];
      prefix = prefix << 8 | (i < length ? static_cast<unsigned char>(keys_[start + i]) : 0u);
    }
    lines_.push_back(keyed);
  }

  // The line numbers sorted by group, sort key and file order: lines that compare equal keep
  // their file order, so that every order is reproducible.
  std::vector<std::uint32_t> sortedLineNumbers() {
    std::sort(lines_.begin(), lines_.end(), [&](const KeyedLine& a, const KeyedLine& b) {
      if (a.group != b.group) return a.group < b.group;
      if (a.prefix[0] != b.prefix[0]) return a.prefix[0] < b.prefix[0];
      if (a.prefix[1] != b.prefix[1]) return a.prefix[1] < b.prefix[1];
      if (const int byKey = key(a).compare(key(b)); byKey != 0) return byKey < 0;
      return a.line < b.line;
    });
    std::vector<std::uint32_t> order;
    order.reserve(lines_.size());
    for (const KeyedLine& keyed : lines_) order.push_back(keyed.line);
    return order;
  }

 private:
  std::string_view key(const KeyedLine& keyed) const {
    return std::string_view(keys_).substr(keyed.keyStart, keyed.keyLength);
  }

  const Collation& collation_;
  Encoding encoding_;
  std::string keys_;
  std::vector<KeyedLine> lines_;
};

}  // namespace

void appendPointsOrderLine(std::string_view line, Encoding encoding, std::string& out) {
  const LineFields fields = divideLine(line);
  const std::size_t start = out.size();
  out.append(fields.points).append(1, ',').append(fields.name).append(1, ',').append(fields.categories);
  const std::string_view appended = std::string_view(out).substr(start);
  out.resize(start + cutToMaxLength(appended, encoding).size());
}

std::string statusText(std::size_t hitCount) { return "There were " + std::to_string(hitCount) + " hits"; }

Search::Search(Collation collation) : collation_(std::move(collation)) {}

void Search::load(const std::string& path) {
  forgetOrders();
  spellLines_.loadFile(path);
}

void Search::loadBytes(std::string_view bytes) {
  forgetOrders();
  spellLines_.loadBytes(bytes);
}

void Search::forgetOrders() {
  alphabeticalOrder_.reset();
  pointsOrder_.reset();
}

const HitLines& Search::listAllLines() {
  hitLines_.order = SortOrder::Alphabetical;
  hitLines_.lines.resize(spellLines_.size());
  std::iota(hitLines_.lines.begin(), hitLines_.lines.end(), 0u);
  return hitLines_;
}

std::string_view Search::hitLine(std::uint32_t line, SortOrder order, std::string& scratch) const {
  if (order == SortOrder::Alphabetical) return spellLines_.line(line);
  scratch.clear();
  appendPointsOrderLine(spellLines_.line(line), spellLines_.encoding(), scratch);
  return scratch;
}

const std::vector<std::uint32_t>& Search::order(SortOrder sortOrder) {
  auto& cached = sortOrder == SortOrder::Alphabetical ? alphabeticalOrder_ : pointsOrder_;
  if (cached) return *cached;

  const std::size_t count = spellLines_.size();
  const bool pointsOrder = sortOrder == SortOrder::Points;
  SortKeys keys(collation_, spellLines_.encoding(), count);
  std::string scratch;
  for (std::uint32_t i = 0; i < count; ++i) {
    keys.add(hitLine(i, sortOrder, scratch), pointsOrder ? spellLines_.pointsValue(i) : 0);
  }
  cached = keys.sortedLineNumbers();
  return *cached;
}

// Tests the lines in file order, then lists the hits in the wanted order.
const HitLines& Search::RunSearch(const SearchCriteria& criteria) {
  const Encoding encoding = spellLines_.encoding();
  GetCategories(criteria, encoding, wantedCategories_);
  const std::string nameFilter = lowercase(toFileText(criteria.name, encoding));

  const std::size_t count = spellLines_.size();
  isHit_.assign(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t points = spellLines_.pointsValue(i);
    if (points != -1 && (points < criteria.lowest || points > criteria.highest)) continue;
    if (!nameFilter.empty() && spellLines_.lowercasedName(i).find(nameFilter) == std::string_view::npos) continue;
    isHit_[i] = MatchCategory(wantedCategories_, spellLines_.lowercasedCategories(i));
  }

  hitLines_.order = criteria.order;
  hitLines_.lines.clear();
  for (const std::uint32_t line : order(criteria.order)) {
    if (isHit_[line]) hitLines_.lines.push_back(line);
  }
  return hitLines_;
}

}  // namespace quorvane
