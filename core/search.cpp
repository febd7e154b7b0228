#include "quorvane/search.h"

#include <bit>
#include <numeric>

#include "quorvane/text.h"

namespace quorvane {

Search::Search(Collation collation, unsigned orderThreads)
    : collation_(std::move(collation)),
      orderThreads_(orderThreads),
      orders_(std::make_unique<LineOrders>(spellLines_, collation_, orderThreads_)) {}

template <typename Load>
void Search::replaceLines(Load load) {
  orders_.reset();
  try {
    load();
  } catch (...) {
    orders_ = std::make_unique<LineOrders>(spellLines_, collation_, orderThreads_);
    throw;
  }
  orders_ = std::make_unique<LineOrders>(spellLines_, collation_, orderThreads_);
}

void Search::load(const std::string& path) {
  replaceLines([&] { spellLines_.loadFile(path); });
}

void Search::loadBytes(std::string_view bytes) {
  replaceLines([&] { spellLines_.loadBytes(bytes); });
}

HitLines Search::listAllLines() const {
  HitLines all;
  all.lines.resize(spellLines_.size());
  std::iota(all.lines.begin(), all.lines.end(), 0u);
  return all;
}

std::size_t Search::memoryUsed() const {
  return spellLines_.memoryUsed() + orders_->memoryUsed() + isHit_.capacity() * sizeof(std::uint64_t);
}

void Search::flagHits(const SearchCriteria& criteria, std::string_view nameFilter) {
  const std::size_t count = spellLines_.size();
  isHit_.assign((count + 63) / 64, 0);
  const bool anyCategory = !wantedCategories_.empty();
  auto flagIfTheOtherTestsPass = [&](std::size_t i) {
    const std::int32_t points = spellLines_.pointsValue(i);
    const bool pass = (points == -1 || (points >= criteria.lowest && points <= criteria.highest)) &&
                      (!anyCategory || MatchCategory(wantedCategories_, spellLines_.lowercasedCategories(i)));
    isHit_[i / 64] |= std::uint64_t{pass} << (i % 64);
  };
  if (nameFilter.empty()) {
    for (std::size_t i = 0; i < count; ++i) flagIfTheOtherTestsPass(i);
    return;
  }

  // The lines lie one after another with nothing between them, so a match may run past its
  // line's name or into the next line: only one that ends within the name counts. The first
  // match in a line is its earliest, so when it does not count no later one in the line does.
  std::size_t line = 0;
  forEachMatch(spellLines_.lowercasedText(), nameFilter, [&](std::size_t at) {
    line = spellLines_.lineAt(at, line);
    const std::size_t start = spellLines_.offset(line);
    if (at + nameFilter.size() <= start + spellLines_.lowercasedName(line).size()) flagIfTheOtherTestsPass(line);
    return start + spellLines_.line(line++).size();
  });
}

// Tests the lines in file order, then lists the hits in the wanted order.
HitLines Search::RunSearch(const SearchCriteria& criteria) {
  const Encoding encoding = spellLines_.encoding();
  GetCategories(criteria, encoding, wantedCategories_);
  flagHits(criteria, lowercase(toFileText(criteria.name, encoding)));

  // The hits are counted first, so that the list holds just them. Every line of the order is
  // then written and only hits move the end on, so that the loop has no branch to mispredict; the
  // one place past the last hit takes the lines after it.
  std::size_t hitCount = 0;
  for (const std::uint64_t flags : isHit_) hitCount += static_cast<std::size_t>(std::popcount(flags));
  const std::vector<std::uint32_t>& ordered = order(criteria.order);
  HitLines found;
  found.order = criteria.order;
  found.lines.resize(hitCount + 1);
  std::uint32_t* const out = found.lines.data();
  std::size_t hits = 0;
  for (const std::uint32_t line : ordered) {
    out[hits] = line;
    hits += (isHit_[line / 64] >> (line % 64)) & 1u;
  }
  found.lines.resize(hits);
  return found;
}

}  // namespace quorvane
