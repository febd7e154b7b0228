/*
 * Builds a spell list in memory from one seeded random engine, line by line, as name, points and
 * codes separated by commas. Each choice draws from that same engine, so the text depends on the
 * seed and on the order of the draws: adding, dropping or moving one changes what follows it and
 * makes earlier benchmark figures hard to compare.
 */
#include "spell_file_generator.h"

#include <array>
#include <random>
#include <string_view>

#include "window/category_table.h"

namespace quorvane::bench {
namespace {

constexpr std::array<std::string_view, 48> kWords = {
    "Fireball", "Wall",  "of",      "Fire",  "Lesser", "Greater", "Ward",     "Stone", "Shadow", "Step",
    "Mind",     "Blast", "Healing", "Touch", "Summon", "Wolf",    "Ice",      "Storm", "Light",  "Bolt",
    "Dark",     "Veil",  "Silent",  "Image", "Earth",  "Shield",  "the",      "Raven", "Moon",   "Call",
    "Time",     "Stop",  "Thunder", "Spear", "Bless",  "Curse",   "wildfire", "Mist",  "Gate",   "Travel",
    "Iron",     "Skin",  "Whisper", "Echo",  "Green",  "Growth",  "Spirit",   "Bind"};

// Points texts that are no integer, so that the line's points value is -1.
constexpr std::array<std::string_view, 4> kInvalidPoints = {"varies", "12a", "?", "x"};

class Generator {
 public:
  explicit Generator(std::uint32_t seed) : random_(seed) {}

  // A number in 0 .. count - 1. The modulo keeps the file independent of the standard
  // library's distributions, which differ between implementations.
  std::size_t below(std::size_t count) { return random_() % count; }

  void appendLine(std::string& file) {
    appendName(file);
    file += ',';
    appendPoints(file);
    file += ',';
    appendCodes(file);
    file += '\n';
  }

 private:
  void appendName(std::string& file) {
    const std::size_t words = 1 + below(4);
    for (std::size_t w = 0; w < words; ++w) {
      if (w > 0) file += ' ';
      file += kWords[below(kWords.size())];
    }
  }

  void appendPoints(std::string& file) {
    // Of the 100 values, 0 to 2 leave the text empty, 3 and 4 pick an invalid text, and the other
    // 95 give a number from 0 to 300.
    const std::size_t kind = below(100);
    if (kind < 3) return;  // empty points text
    if (kind < 5) {
      file += kInvalidPoints[below(kInvalidPoints.size())];
      return;
    }
    file += std::to_string(below(301));
  }

  void appendCodes(std::string& file) {
    const std::size_t codes = 1 + below(4);
    for (std::size_t c = 0; c < codes; ++c) {
      if (c > 0) file += ' ';
      // Codes are drawn independently, so a line can repeat one; changing the table's size or
      // order changes the generated file too.
      file += kCategoryTable[below(kCategoryTable.size())].code;
    }
  }

  std::mt19937 random_;
};

}  // namespace

std::string generateSpellFile(std::size_t lineCount, std::uint32_t seed) {
  Generator generator(seed);
  std::string file;
  // An estimate that spares repeated regrowth: 1,000,000 lines reserve 40 MB, and longer text
  // still fits by reallocating.
  file.reserve(lineCount * 40);
  for (std::size_t i = 0; i < lineCount; ++i) generator.appendLine(file);
  return file;
}

}  // namespace quorvane::bench
