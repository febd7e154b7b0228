#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvane::bench {

// A spell file of `lineCount` lines ending in line feeds, the same for the same seed on every
// platform: names of 1 to 4 words, points 0 to 300 with some empty or non-numeric points texts,
// and 1 to 4 codes of the category table.
std::string generateSpellFile(std::size_t lineCount, std::uint32_t seed = 20240601);

}  // namespace quorvane::bench
