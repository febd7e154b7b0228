#include "quorvane/categories.h"

#include "quorvane/encoding.h"
#include "quorvane/text.h"

namespace quorvane {
namespace {

// Typed codes, lowercased, split at every run of spaces: an empty code between two spaces, or
// before a leading one, is passed over.
void appendTypedCodes(std::string_view typed, WantedCategories& wanted) {
  std::string text = lowercase(typed);
  std::string code;
  while (!text.empty()) {
    SplitString(text, " ", code, text);
    if (!code.empty()) wanted.push_back(code);
  }
}

}  // namespace

void GetCategories(const SearchCriteria& criteria, Encoding encoding, WantedCategories& wanted) {
  wanted.clear();
  if (criteria.categoriesShown) {
    for (const std::string& code : criteria.tickedCodes) wanted.push_back(lowercase(code));
    return;
  }
  appendTypedCodes(toFileText(criteria.typedCodes, encoding), wanted);
}

bool MatchCategory(const WantedCategories& wanted, std::string_view categories, const char* readableEnd) {
  if (readableEnd == nullptr) readableEnd = categories.data() + categories.size();
  for (const std::string& code : wanted) {
    if (!code.empty() && findLowercasedShort(categories, code, readableEnd) == std::string_view::npos) return false;
  }
  return true;
}

}  // namespace quorvane
