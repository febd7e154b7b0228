#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quorvane/encoding.h"
#include "quorvane/search_criteria.h"

namespace quorvane {

// The lowercased codes a search asks for, in the order they were gathered.
using WantedCategories = std::vector<std::string>;

// Rebuilds `wanted` from the criteria: the ticked boxes' codes while the category group is shown,
// otherwise the codes typed into the category edit (in the file's `encoding`), separated by
// runs of spaces.
void GetCategories(const SearchCriteria& criteria, Encoding encoding, WantedCategories& wanted);

// Whether every wanted code occurs in the categories text, read with A-Z as a-z. Where the memory
// after the text may be read up to `readableEnd`, as in the loaded text, the codes are looked for
// many bytes at a time.
bool MatchCategory(const WantedCategories& wanted, std::string_view categories, const char* readableEnd = nullptr);

}  // namespace quorvane
