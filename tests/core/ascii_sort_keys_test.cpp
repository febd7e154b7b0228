#include "quorvane/ascii_sort_keys.h"

#include <gtest/gtest.h>
#include <unicode/ucol.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "quorvane/collation.h"

namespace quorvane {
namespace {

struct CollatorCloser {
  void operator()(UCollator* collator) const { ucol_close(collator); }
};
using Collator = std::unique_ptr<UCollator, CollatorCloser>;

// ICU's collator of `locale` at the strength spell lines are ordered with.
Collator secondaryCollator(const char* locale) {
  UErrorCode status = U_ZERO_ERROR;
  Collator collator(ucol_open(locale, &status));
  EXPECT_TRUE(U_SUCCESS(status)) << locale;
  ucol_setStrength(collator.get(), UCOL_SECONDARY);
  return collator;
}

std::u16string widened(const std::string& latin1) {
  std::u16string wide;
  for (const char c : latin1) wide.push_back(static_cast<unsigned char>(c));
  return wide;
}

// ICU's own sort key of Windows-1252 text below 0x80 or Latin-1 text above it, without its
// terminating zero.
std::string icuKey(const UCollator* collator, const std::string& text) {
  const std::u16string wide = widened(text);
  std::vector<std::uint8_t> key(4 * text.size() + 16);
  const int32_t size = ucol_getSortKey(collator, reinterpret_cast<const UChar*>(wide.data()),
                                       static_cast<int32_t>(wide.size()), key.data(), static_cast<int32_t>(key.size()));
  EXPECT_GT(size, 0);
  EXPECT_LE(static_cast<std::size_t>(size), key.size());
  return {key.begin(), key.begin() + size - 1};
}

int icuCompare(const UCollator* collator, const std::string& a, const std::string& b) {
  const std::u16string wideA = widened(a);
  const std::u16string wideB = widened(b);
  return ucol_strcoll(collator, reinterpret_cast<const UChar*>(wideA.data()), static_cast<int32_t>(wideA.size()),
                      reinterpret_cast<const UChar*>(wideB.data()), static_cast<int32_t>(wideB.size()));
}

int sign(int value) { return (value > 0) - (value < 0); }

// Characters a sort key treats apart: control characters ICU ignores (NUL, tab, DEL), the space,
// punctuation and symbols of one and two weight bytes, digits, and letters in both cases.
const std::string kAdversarial = std::string("\0\x01\t\x1F\x7F", 5) + " !\",-.~_09aAzZmM";

// Every text of up to three of the adversarial characters, then random ASCII texts of up to 300
// characters, lengths around the 255-character cut and each one's prefixes among them.
std::vector<std::string> asciiTexts() {
  std::vector<std::string> texts{""};
  for (const char a : kAdversarial) {
    texts.emplace_back(1, a);
    for (const char b : kAdversarial) {
      texts.push_back({a, b});
      for (const char c : kAdversarial) texts.push_back({a, b, c});
    }
  }
  std::mt19937 random(20261225);
  for (int i = 0; i < 3000; ++i) {
    const std::size_t length = i % 10 == 0 ? 253 + random() % 5 : random() % 300;
    std::string text;
    for (std::size_t k = 0; k < length; ++k) {
      // Half of the characters from the adversarial ones, so that ties and runs are frequent.
      text.push_back(random() % 2 == 0 ? kAdversarial[random() % kAdversarial.size()]
                                       : static_cast<char>(random() % 128));
    }
    texts.push_back(text.substr(0, text.size() / 2));
    texts.push_back(std::move(text));
  }
  return texts;
}

const char* const kTabledLocales[] = {"", "en_US", "de", "sv", "tr", "ja", "fr", "el"};

TEST(AsciiSortKeys, WriteIcusOwnKeyOfEveryAsciiText) {
  const std::vector<std::string> texts = asciiTexts();
  for (const char* locale : kTabledLocales) {
    const Collator collator = secondaryCollator(locale);
    const std::optional<AsciiSortKeys> keys = AsciiSortKeys::of(collator.get());
    ASSERT_TRUE(keys) << "a table for the locale \"" << locale << '"';
    for (const std::string& text : texts) {
      std::string key;
      keys->append(text, key);
      ASSERT_EQ(key, icuKey(collator.get(), text)) << locale << ": " << testing::PrintToString(text);
    }
  }
}

TEST(AsciiSortKeys, OrderAsIcuComparesAsciiTextsAmongOthers) {
  // Random texts of ASCII and of Latin-1 letters, accented, in both cases and spelt out
  // (æ, ß), so that ASCII keys from the table meet ICU's keys of the others.
  const std::string others[] = {"\xE9", "\xC9", "\xE6", "\xDF", "\xF6", "\xFC", "\xA0", "\xB4"};
  std::mt19937 random(7);
  std::vector<std::string> texts = asciiTexts();
  for (std::size_t i = 0; i < texts.size(); i += 7) {
    texts.push_back(texts[i]);
    texts.back().insert(random() % (texts[i].size() + 1), others[random() % std::size(others)]);
  }
  for (const char* locale : {"", "de", "sv"}) {
    const Collation collation(locale);
    const Collator collator = secondaryCollator(locale);
    std::vector<std::string> keys;
    for (const std::string& text : texts) {
      keys.emplace_back();
      collation.appendSortKey(text, Encoding::Windows1252, keys.back());
    }
    for (int pair = 0; pair < 100'000; ++pair) {
      const std::size_t a = random() % texts.size();
      const std::size_t b = pair % 2 == 0 ? random() % texts.size() : (a + 1) % texts.size();
      ASSERT_EQ(sign(keys[a].compare(keys[b])), sign(icuCompare(collator.get(), texts[a], texts[b])))
          << locale << ": " << testing::PrintToString(texts[a]) << " / " << testing::PrintToString(texts[b]);
    }
  }
}

TEST(AsciiSortKeys, NoTableWhereIcuWeighsAsciiTextOtherwise) {
  // Czech and Welsh contract "ch"; Hungarian "dzs" and others; numeric ordering weighs runs of
  // digits; Canadian French reads accents backwards; a case level weighs case.
  for (const char* locale :
       {"cs", "cy", "hu", "es@collation=traditional", "en@colNumeric=yes", "fr_CA", "en@colCaseLevel=yes"}) {
    const Collator collator = secondaryCollator(locale);
    EXPECT_FALSE(AsciiSortKeys::of(collator.get())) << locale;
    // The collation keys such texts through ICU instead.
    const Collation collation(locale);
    for (const std::string text : {"chata", "Hrad", "dzsungel", "item 12", "item 9", "cote"}) {
      std::string key;
      collation.appendSortKey(text, Encoding::Utf8, key);
      EXPECT_EQ(key, icuKey(collator.get(), text)) << locale << ": " << text;
    }
  }
}

}  // namespace
}  // namespace quorvane
