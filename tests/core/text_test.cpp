#include "quorvane/text.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

TEST(TextOperations, LeftofAndRightofCutAtTheFirstSeparator) {
  struct Case {
    std::string sep, text, left, right;
  };
  const Case cases[] = {
      {",", "abc", "", "abc"},    {",", "abc,", "abc", ""}, {",", ",x", "", "x"},   {",", "a,b,c", "a", "b,c"},
      {" ", "ne al", "ne", "al"}, {",", "", "", ""},        {"", "abc", "", "abc"},  // an empty separator never occurs
      {"ab", "xaby", "x", "by"},  // exactly one character is skipped after the match start
  };
  for (const Case& c : cases) {
    EXPECT_EQ(leftof(c.sep, c.text), c.left) << c.sep << " in " << c.text;
    EXPECT_EQ(Rightof(c.sep, c.text), c.right) << c.sep << " in " << c.text;
  }
}

TEST(TextOperations, SplitStringGivesFirstAndRest) {
  struct Case {
    std::string text, first, rest;
  };
  const Case cases[] = {
      {"ne al", "ne", "al"}, {"ne", "ne", ""}, {" ne", "", "ne"}, {"", "", ""}, {"ne  al", "ne", " al"},
  };
  for (const Case& c : cases) {
    std::string first = "stale", rest = "stale";
    SplitString(c.text, " ", first, rest);
    EXPECT_EQ(first, c.first) << c.text;
    EXPECT_EQ(rest, c.rest) << c.text;
  }
}

TEST(TextOperations, SplitStringMayWriteIntoItsOwnSource) {
  std::string text = "ne al";
  std::string rest;
  SplitString(text, " ", text, rest);
  EXPECT_EQ(text, "ne");
  EXPECT_EQ(rest, "al");

  std::string first;
  text = "su ic";
  SplitString(text, " ", first, text);
  EXPECT_EQ(first, "su");
  EXPECT_EQ(text, "ic");
}

TEST(TextOperations, DivideLineAtTheFirstTwoCommas) {
  struct Case {
    std::string line, name, points, categories;
  };
  const Case cases[] = {
      {"Alpha,12,al ne", "Alpha", "12", "al ne"},
      {"Alpha,12,al,ne", "Alpha", "12", "al,ne"},
      {"Alpha,12", "Alpha", "", "12"},
      {"Alpha", "", "", "Alpha"},
      {",12,al", "", "12", "al"},
      {"", "", "", ""},
      {"Alpha, 12, al", "Alpha", " 12", " al"},
      {",,", "", "", ""},
  };
  for (const Case& c : cases) {
    const LineFields fields = divideLine(c.line);
    EXPECT_EQ(fields.name, c.name) << c.line;
    EXPECT_EQ(fields.points, c.points) << c.line;
    EXPECT_EQ(fields.categories, c.categories) << c.line;
  }
}

TEST(TextOperations, FindLowercasedAgreesWithAPlainSearchOfTheLoweredText) {
  // Needles at every place around the sixteen-byte blocks the search reads, near misses that
  // share the first and last byte, starts past every match, and text in mixed case with the bytes
  // next to A and Z, which stay as they are.
  std::string text;
  for (int i = 0; i < 70; ++i) text += static_cast<char>((i % 3 == 0 ? 'A' : 'a') + i % 5);
  text += "fIRe@[`{";
  text += std::string(13, 'x') + "FXXe" + "firf" + "fire" + "\xC1\xE1";
  const std::string lowered = lowercase(text);
  const std::string_view needles[] = {"fire",  "fi",    "e", "",   "ab",   "abcdeabcde",
                                      "xfxxe", "fire!", "q", "ef", "@[`{", "\xE1"};
  for (const std::string_view needle : needles) {
    for (std::size_t from = 0; from <= text.size() + 1; ++from) {
      for (const std::size_t size : {text.size(), std::size_t{20}, std::size_t{87}}) {
        const std::string_view within = std::string_view(text).substr(0, size);
        const std::size_t expected = from > within.size()
                                         ? std::string_view::npos
                                         : std::string_view(lowered).substr(0, size).find(needle, from);
        EXPECT_EQ(findLowercased(within, needle, from), expected) << needle << " from " << from << " in " << size;
      }
    }
  }
}

// Every byte against every lowercased byte, in a text long enough for the blocks of sixteen the
// scan reads at once as well as in one it searches a byte at a time: A-Z match a-z, and nothing
// else matches but itself.
TEST(TextOperations, TheScanReadsExactlyAToZAsLowercase) {
  for (unsigned byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const char expected = byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + ('a' - 'A')) : c;
    struct Place {
      std::size_t size;
      std::size_t at;
    };
    for (const Place place : {Place{64, 5}, Place{64, 20}, Place{3, 2}}) {
      std::string text(place.size, '.');
      text[place.at] = c;
      for (unsigned other = 0; other < 256; ++other) {
        const char needle = static_cast<char>(other);
        if (needle == '.') continue;
        const std::size_t found = findLowercased(text, std::string_view(&needle, 1), 0);
        ASSERT_EQ(found, needle == expected ? place.at : std::string_view::npos)
            << "byte " << byte << " read as " << other << " at " << place.at << " of " << place.size;
      }
    }
  }
}

TEST(TextOperations, LowercasingChangesOnlyAsciiCapitals) {
  EXPECT_EQ(lowercase("AbC-XYZ 09 @[`{"), "abc-xyz 09 @[`{");
  EXPECT_EQ(lowercase("\xC4\xC9"), "\xC4\xC9");          // Windows-1252 capitals stay
  EXPECT_EQ(lowercase("\xC3\x84rger"), "\xC3\x84rger");  // so do UTF-8 ones
}

TEST(TextOperations, CutKeepsAtMost255Characters) {
  const std::string ascii(300, 'a');
  EXPECT_EQ(cutToMaxLength(ascii, Encoding::Windows1252).size(), 255u);
  EXPECT_EQ(cutToMaxLength(ascii, Encoding::Utf8).size(), 255u);
  EXPECT_EQ(cutToMaxLength(std::string(255, 'a'), Encoding::Windows1252).size(), 255u);

  std::string umlauts;
  for (int i = 0; i < 300; ++i) umlauts += "\xC3\xA4";
  EXPECT_EQ(cutToMaxLength(umlauts, Encoding::Windows1252).size(), 255u);
  EXPECT_EQ(cutToMaxLength(umlauts, Encoding::Utf8).size(), 510u);  // 255 characters, none split

  const std::string mixed = std::string(254, 'a') + "\xE2\x82\xAC" + "b";
  EXPECT_EQ(cutToMaxLength(mixed, Encoding::Utf8), std::string(254, 'a') + "\xE2\x82\xAC");
}

}  // namespace
}  // namespace quorvane
