#include "quorvane/search.h"

#include <algorithm>
#include <numeric>

#include "quorvane/search_form.h"
#include "quorvane/text.h"

namespace quorvane {
namespace {

void appendPointsOrderLineTo(std::string_view line, Encoding encoding, std::string& out) {
  const LineFields fields = divideLine(line);
  const std::size_t start = out.size();
  out.append(fields.points).append(1, ',').append(fields.name).append(1, ',').append(fields.categories);
  const std::string_view appended = std::string_view(out).substr(start);
  out.resize(start + cutToMaxLength(appended, encoding).size());
}

// Sort keys of many texts, one after the other in one buffer.
class SortKeys {
 public:
  SortKeys(const Collation& collation, Encoding encoding, std::size_t count)
      : collation_(collation), encoding_(encoding) {
    starts_.reserve(count + 1);
    starts_.push_back(0);
  }
  void add(std::string_view text) {
    collation_.appendSortKey(text, encoding_, keys_);
    starts_.push_back(keys_.size());
  }
  std::string_view operator[](std::size_t i) const {
    return std::string_view(keys_).substr(starts_[i], starts_[i + 1] - starts_[i]);
  }

 private:
  const Collation& collation_;
  Encoding encoding_;
  std::string keys_;
  std::vector<std::size_t> starts_;
};

// `compare` is a three-way comparison of two line numbers. Lines that compare equal keep their
// file order, so every order is reproducible.
std::vector<std::uint32_t> sortedLineNumbers(std::size_t count, const auto& compare) {
  std::vector<std::uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const int comparison = compare(a, b);
    return comparison != 0 ? comparison < 0 : a < b;
  });
  return order;
}

}  // namespace

void HitLines::clear() {
  text.clear();
  count = 0;
}

void HitLines::append(std::string_view line) {
  startLine();
  text.append(line);
}

void HitLines::appendInPointsOrder(std::string_view line) {
  startLine();
  appendPointsOrderLineTo(line, encoding, text);
}

void HitLines::startLine() {
  if (count++ > 0) text.push_back('\n');
}

std::vector<std::string_view> HitLines::lines() const {
  std::vector<std::string_view> split;
  if (count == 0) return split;
  split.reserve(count);
  const std::string_view all(text);
  std::size_t start = 0;
  for (std::size_t end; (end = all.find('\n', start)) != std::string_view::npos; start = end + 1) {
    split.push_back(all.substr(start, end - start));
  }
  split.push_back(all.substr(start));
  return split;
}

std::string pointsOrderLine(std::string_view line, Encoding encoding) {
  std::string out;
  appendPointsOrderLineTo(line, encoding, out);
  return out;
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
  hitLines_.clear();
  hitLines_.encoding = spellLines_.encoding();
  hitLines_.text.reserve(spellLines_.size() * 2);
  for (std::size_t i = 0; i < spellLines_.size(); ++i) hitLines_.append(spellLines_.line(i));
  return hitLines_;
}

const std::vector<std::uint32_t>& Search::order(SortOrder sortOrder) {
  auto& cached = sortOrder == SortOrder::Alphabetical ? alphabeticalOrder_ : pointsOrder_;
  if (cached) return *cached;

  const std::size_t count = spellLines_.size();
  const Encoding encoding = spellLines_.encoding();
  SortKeys keys(collation_, encoding, count);
  if (sortOrder == SortOrder::Alphabetical) {
    for (std::size_t i = 0; i < count; ++i) keys.add(spellLines_.line(i));
    cached = sortedLineNumbers(count, [&](std::uint32_t a, std::uint32_t b) { return keys[a].compare(keys[b]); });
  } else {
    std::string hitLine;
    for (std::size_t i = 0; i < count; ++i) {
      hitLine.clear();
      appendPointsOrderLineTo(spellLines_.line(i), encoding, hitLine);
      keys.add(hitLine);
    }
    cached = sortedLineNumbers(count, [&](std::uint32_t a, std::uint32_t b) {
      const std::int16_t pointsA = spellLines_.pointsValue(a);
      const std::int16_t pointsB = spellLines_.pointsValue(b);
      return pointsA != pointsB ? pointsA - pointsB : keys[a].compare(keys[b]);
    });
  }
  return *cached;
}

void Search::RunSearch(SearchForm& form) {
  const Encoding encoding = spellLines_.encoding();
  GetCategories(form, wantedCategories_, encoding);
  hitLines_.clear();
  hitLines_.encoding = encoding;

  const std::string nameFilter = lowercase(toFileText(form.nameText(), encoding));
  const std::int32_t lowest = form.minPoints();
  const std::int32_t highest = form.maxPoints();
  const bool pointsOrder = form.sortIndex() != 0;

  for (const std::uint32_t i : order(pointsOrder ? SortOrder::Points : SortOrder::Alphabetical)) {
    const LineFields fields = spellLines_.lowercasedFields(i);
    if (!nameFilter.empty() && fields.name.find(nameFilter) == std::string_view::npos) continue;
    const std::int32_t points = spellLines_.pointsValue(i);
    if (points != -1 && (points < lowest || points > highest)) continue;
    if (!MatchCategory(wantedCategories_, fields.categories)) continue;
    if (pointsOrder) {
      hitLines_.appendInPointsOrder(spellLines_.line(i));
    } else {
      hitLines_.append(spellLines_.line(i));
    }
  }

  form.setResults(hitLines_);
  form.setStatus(statusText(hitLines_.count));
}

}  // namespace quorvane
