#include "quorvane/search.h"

#include <algorithm>

#include "quorvane/search_form.h"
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

void appendPointsOrderLine(const LineFields& fields, Encoding encoding, std::string& out) {
  const std::size_t start = out.size();
  out.append(fields.points).append(1, ',').append(fields.name).append(1, ',').append(fields.categories);
  const std::string_view appended = std::string_view(out).substr(start);
  out.resize(start + cutToMaxLength(appended, encoding).size());
}

void HitLines::clear() {
  text.clear();
  count = 0;
}

void HitLines::append(std::string_view line) {
  startLine();
  text.append(line);
}


void HitLines::appendLines(std::string_view joined, std::size_t lineCount) {
  if (lineCount == 0) return;
  startLine();
  text.append(joined);
  count += lineCount - 1;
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
  appendPointsOrderLine(divideLine(line), encoding, out);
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

const Search::LineOrder& Search::lineOrder(SortOrder sortOrder) {
  auto& cached = sortOrder == SortOrder::Alphabetical ? alphabeticalOrder_ : pointsOrder_;
  if (cached) return *cached;

  const std::size_t count = spellLines_.size();
  const Encoding encoding = spellLines_.encoding();
  const bool pointsOrder = sortOrder == SortOrder::Points;
  std::string hitLine;
  auto hitLineOf = [&](std::size_t i) -> std::string_view {
    if (!pointsOrder) return spellLines_.line(i);
    hitLine.clear();
    appendPointsOrderLine(spellLines_.fields(i), encoding, hitLine);
    return hitLine;
  };

  LineOrder order;
  {
    SortKeys keys(collation_, encoding, count);
    for (std::size_t i = 0; i < count; ++i) keys.add(hitLineOf(i), pointsOrder ? spellLines_.pointsValue(i) : 0);
    order.lines = keys.sortedLineNumbers();
  }
  order.lengths.reserve(count);
  for (const std::uint32_t i : order.lines) {
    const std::string_view text = hitLineOf(i);
    order.lengths.push_back(static_cast<std::uint16_t>(text.size()));
    order.text.append(text).push_back('\n');
  }
  cached = std::move(order);
  return *cached;
}

// Tests the lines in file order, then copies the hits from the text laid out in the wanted order,
// a run of consecutive hits at a time: both passes read memory front to back.
void Search::RunSearch(SearchForm& form) {
  const Encoding encoding = spellLines_.encoding();
  GetCategories(form, wantedCategories_, encoding);
  hitLines_.clear();
  hitLines_.encoding = encoding;

  const std::string nameFilter = lowercase(toFileText(form.nameText(), encoding));
  const std::int32_t lowest = form.minPoints();
  const std::int32_t highest = form.maxPoints();

  const std::size_t count = spellLines_.size();
  isHit_.assign(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t points = spellLines_.pointsValue(i);
    if (points != -1 && (points < lowest || points > highest)) continue;
    const LineFields fields = spellLines_.lowercasedFields(i);
    if (!nameFilter.empty() && fields.name.find(nameFilter) == std::string_view::npos) continue;
    isHit_[i] = MatchCategory(wantedCategories_, fields.categories);
  }

  const LineOrder& order = lineOrder(form.sortIndex() == 0 ? SortOrder::Alphabetical : SortOrder::Points);
  const std::string_view orderedText(order.text);
  std::size_t offset = 0;
  std::size_t runStart = 0;
  std::size_t runLength = 0;
  auto copyRun = [&] {
    // The run's text without the line feed after its last line.
    hitLines_.appendLines(orderedText.substr(runStart, offset - runStart - 1), runLength);
    runLength = 0;
  };
  for (std::size_t k = 0; k < count; ++k) {
    if (isHit_[order.lines[k]]) {
      if (runLength++ == 0) runStart = offset;
    } else if (runLength > 0) {
      copyRun();
    }
    offset += order.lengths[k] + 1u;
  }
  if (runLength > 0) copyRun();

  form.setResults(hitLines_);
  form.setStatus(statusText(hitLines_.count));
}

}  // namespace quorvane
