/*
 * Checks the conversions between a file's bytes and the text shown or typed, in Windows-1252 and
 * UTF-8, and the guess at which of the two a file uses. Decoding gives every byte something to
 * show, even where it is invalid. Encoding turns what the file cannot hold into a line feed, so
 * that typed text never matches bytes it does not stand for. The boundary cases run the decoder,
 * the character length and the detection over the same bytes, so the three must agree on what is
 * valid.
 */
#include "quorvane/encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

TEST(DisplayText, DecodesEachEncoding) {
  using namespace std::string_literals;
  EXPECT_EQ(toDisplayText("caf\xE9 \x80", Encoding::Windows1252), u"caf\u00E9 \u20AC");
  // Windows-1252 assigns no character to these five bytes. Each becomes the control character of
  // the same number, which keeps them distinct and lets them round trip.
  EXPECT_EQ(toDisplayText("\x81\x8D\x8F\x90\x9D", Encoding::Windows1252), u"\u0081\u008D\u008F\u0090\u009D");
  EXPECT_EQ(toDisplayText("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x94\xA5", Encoding::Utf8), u"caf\u00E9 \u20AC \U0001F525");
  // The s suffix keeps the length of the literal; without it the text would end at the zero byte.
  EXPECT_EQ(toDisplayText("a\0b"s, Encoding::Windows1252), u"a\u2400b");
  EXPECT_EQ(toDisplayText("a\0b"s, Encoding::Utf8), u"a\u2400b");
}

TEST(DisplayText, ShowsEachInvalidUtf8ByteAsAReplacementCharacter) {
  struct Case {
    const char* bytes;
    std::u16string shown;
  };
  // A bad sequence gives one mark for each byte, not one for the whole: the cut E2 82 shows two.
  // Valid characters next to bad bytes still decode.
  const Case cases[] = {
      {"caf\xC3\xA9 \xFF", u"caf\u00E9 \uFFFD"},
      {"cut \xE2\x82", u"cut \uFFFD\uFFFD"},
      {"overlong \xC0\xAF", u"overlong \uFFFD\uFFFD"},
      {"surrogate \xED\xA0\x80", u"surrogate \uFFFD\uFFFD\uFFFD"},
      {"past the last \xF4\x90\x80\x80", u"past the last \uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\x80\xC3\xA9\xBF", u"\uFFFD\u00E9\uFFFD"},
      {"fire \xF0\x9F\x94\xA5\xF0\x9F", u"fire \U0001F525\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(toDisplayText(c.bytes, Encoding::Utf8), c.shown) << c.bytes;
}

// The first and last second bytes each lead byte with narrower bounds allows, and one byte past
// each: E0 and F0 would otherwise start overlong forms, ED a surrogate, F4 a value past U+10FFFF.
TEST(DisplayText, DecodesUtf8AtTheBoundsOfEachLeadByte) {
  struct Case {
    const char* bytes;
    std::u16string shown;
  };
  const Case cases[] = {
      {"\xC1\xBF", u"\uFFFD\uFFFD"},
      {"\xC2\x80", u"\u0080"},
      {"\xDF\xBF", u"\u07FF"},
      {"\xE0\x9F\xBF", u"\uFFFD\uFFFD\uFFFD"},
      {"\xE0\xA0\x80", u"\u0800"},
      {"\xE0\xBF\xBF", u"\u0FFF"},
      {"\xE1\x80\x80", u"\u1000"},
      {"\xEC\xBF\xBF", u"\uCFFF"},
      {"\xED\x80\x80", u"\uD000"},
      {"\xED\x9F\xBF", u"\uD7FF"},
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"\xED\xBF\xBF", u"\uFFFD\uFFFD\uFFFD"},
      {"\xEE\x80\x80", u"\uE000"},
      {"\xEF\xBF\xBF", u"\uFFFF"},
      {"\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xF0\x90\x80\x80", u"\U00010000"},
      {"\xF0\xBF\xBF\xBF", u"\U0003FFFF"},
      {"\xF1\x80\x80\x80", u"\U00040000"},
      {"\xF3\xBF\xBF\xBF", u"\U000FFFFF"},
      {"\xF4\x80\x80\x80", u"\U00100000"},
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xF5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xE1\x80\xC0", u"\uFFFD\uFFFD\uFFFD"},
      {"\xF1\x80\x80\x7F", u"\uFFFD\uFFFD\uFFFD\u007F"},
  };
  for (const Case& c : cases) {
    const std::string_view bytes = c.bytes;
    EXPECT_EQ(toDisplayText(bytes, Encoding::Utf8), c.shown) << testing::PrintToString(bytes);
    // The expected text tells whether a case is valid. This works only while no case encodes
    // U+FFFD itself or a character that is shown as it.
    const bool valid = c.shown.find(u'\uFFFD') == std::u16string::npos;
    // Each valid case is a single character, so its length is that of the whole text. An invalid
    // start counts as one byte, which lets a reader step past it: after F1 80 80 the 7F is still
    // read as a character.
    EXPECT_EQ(utf8CharacterLength(bytes), valid ? bytes.size() : 1) << testing::PrintToString(bytes);
    EXPECT_EQ(detectEncoding(bytes), valid ? Encoding::Utf8 : Encoding::Windows1252) << testing::PrintToString(bytes);
  }
}

TEST(DisplayText, ShowsWhatTextWidgetsTakeForBreaksAsReplacementCharacters) {
  // These are U+2028, U+2029, U+FDD0 and U+FDD1. The literal is split because b, c, d and e are
  // hex digits and would otherwise be read as part of the escape before them.
  EXPECT_EQ(toDisplayText("a\xE2\x80\xA8"
                          "b\xE2\x80\xA9"
                          "c\xEF\xB7\x90"
                          "d\xEF\xB7\x91"
                          "e",
                          Encoding::Utf8),
            u"a\uFFFDb\uFFFDc\uFFFDd\uFFFDe");
  EXPECT_EQ(toDisplayText("one\ntwo", Encoding::Utf8), u"one\ntwo");
}

TEST(FileText, EveryWindows1252ByteRoundTrips) {
  // Zero is left out because it is shown as U+2400, which Windows-1252 has no byte for, so it
  // cannot come back.
  for (int byte = 1; byte < 256; ++byte) {
    const std::string bytes(1, static_cast<char>(byte));
    EXPECT_EQ(toFileText(toDisplayText(bytes, Encoding::Windows1252), Encoding::Windows1252), bytes) << byte;
  }
}

TEST(FileText, CharactersTheEncodingCannotHoldBecomeALineFeed) {
  EXPECT_EQ(toFileText(u"\u20AC\u0101x", Encoding::Windows1252), "\x80\nx");
  EXPECT_EQ(toFileText(u"\u0101\U0001F525", Encoding::Utf8), "\xC4\x81\xF0\x9F\x94\xA5");
  const char16_t loneSurrogate[] = {u'a', 0xD800, u'b', 0};
  EXPECT_EQ(toFileText(loneSurrogate, Encoding::Utf8), "a\nb");
}

TEST(DetectEncoding, NeedsMostlyValidUtf8WithAHighByte) {
  EXPECT_EQ(detectEncoding("ascii"), Encoding::Windows1252);
  EXPECT_EQ(detectEncoding("\xC3\xA9"), Encoding::Utf8);
  EXPECT_EQ(detectEncoding("\xE9"), Encoding::Windows1252);
  EXPECT_EQ(detectEncoding("\xF4\x90\x80\x80"), Encoding::Windows1252);  // past U+10FFFF
  EXPECT_EQ(detectEncoding("\xF4\x8F\xBF\xBF"), Encoding::Utf8);
  EXPECT_EQ(detectEncoding("\xC3\xA9 \xE9"), Encoding::Windows1252);  // as many invalid bytes as sequences
  EXPECT_EQ(detectEncoding("\xC3\xA9\xE2\x82\xAC \xE9"), Encoding::Utf8);
  // Whole sequences are weighed against invalid bytes: é and € are two sequences, and two bad
  // bytes tie with them, which is not enough for UTF-8. Counting bytes instead would give five
  // against two.
  EXPECT_EQ(detectEncoding("\xC3\xA9\xE2\x82\xAC \xE9\xE9"), Encoding::Windows1252);
}

TEST(FileText, NothingTypedMatchesAnInvalidUtf8Byte) {
  // The line holds a valid é, then a stray FF, a cut-off € and an overlong form. Typing ÿ gives C3
  // BF and not the raw FF, and typing € gives E2 82 AC, of which the line has only the first two
  // bytes.
  const std::string line = "Caf\xC3\xA9 \xFF\xE2\x82 \xC0\xAF";
  for (const std::u16string typed : {u"\uFFFD", u"\u00FF", u"\u00C0", u" \uFFFD", u"\u00E9 \uFFFD", u"\u20AC"}) {
    EXPECT_EQ(line.find(toFileText(typed, Encoding::Utf8)), std::string::npos);
  }
  // Shows that the search does find text that is there, so the misses above mean something.
  EXPECT_NE(line.find(toFileText(u"\u00E9 ", Encoding::Utf8)), std::string::npos);
}

}  // namespace
}  // namespace quorvane
