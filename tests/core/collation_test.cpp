/*
 * Checks the text comparison that alphabetical sorting rests on: which locale's rules it takes,
 * what it ignores, and that its sort keys agree with it. The tests of the user's locale change
 * ICU's default before they build a collation, and the fixture puts the default back afterwards.
 * The last test carries the collation through a Search to the order of its lines.
 */
#include "quorvane/collation.h"

#include <gtest/gtest.h>
#include <unicode/uloc.h>

#include <string>

#include "quorvane/search.h"

namespace quorvane {
namespace {

class DefaultLocale : public testing::Test {
 protected:
  // ICU's default locale is shared by the whole process, so one left changed would reach later
  // tests.
  void TearDown() override {
    UErrorCode status = U_ZERO_ERROR;
    uloc_setDefault(saved_.c_str(), &status);
  }
  // A failed assertion here leaves only this helper; the calling test goes on.
  static void use(const char* locale) {
    UErrorCode status = U_ZERO_ERROR;
    uloc_setDefault(locale, &status);
    ASSERT_TRUE(U_SUCCESS(status));
  }
  std::string saved_ = uloc_getDefault();
};

TEST_F(DefaultLocale, ThePosixLocaleSortsByTheRootCollation) {
  use("en_US_POSIX");  // what ICU makes of LANG=C
  const Collation collation = Collation::forUserLocale();
  EXPECT_EQ(collation.locale(), "");
  // By byte values "Gamma" would come first, as G is 0x47 and b is 0x62.
  EXPECT_LT(collation.compare("beta,1,x", "Gamma,1,x", Encoding::Windows1252), 0);
}

TEST_F(DefaultLocale, AnotherLocaleSortsByItsOwnRules) {
  use("sv_SE");
  const Collation swedish = Collation::forUserLocale();
  EXPECT_EQ(swedish.locale(), "sv_SE");
  EXPECT_GT(swedish.compare("\xE4ng", "zon", Encoding::Windows1252), 0);  // ä after z in Swedish
  // The default is still sv_SE here, so this also shows that a locale given by name wins over it.
  EXPECT_LT(Collation("de_DE").compare("\xE4ng", "zon", Encoding::Windows1252), 0);
}

TEST(Collation, IgnoresCaseButNotAccentsOrDigits) {
  const Collation root("");
  EXPECT_EQ(root.compare("FIREBALL", "fireball", Encoding::Windows1252), 0);
  EXPECT_LT(root.compare("cote", "c\xC3\xB4te", Encoding::Utf8), 0);
  // Digits compare one by one and not as numbers: 1 comes before 2, so "100" precedes "25".
  EXPECT_LT(root.compare("100,x", "25,x", Encoding::Windows1252), 0);
  EXPECT_LT(root.compare("a,1", "ab,1", Encoding::Windows1252), 0);
}

TEST(Collation, SortKeysOrderAsTheComparisonDoes) {
  const Collation root("");
  const std::string texts[] = {"beta", "Gamma", "alpha", "Alpha,2", "\xC3\xA9t\xC3\xA9", "ete", "", "zz"};
  for (const std::string& a : texts) {
    for (const std::string& b : texts) {
      std::string keyA, keyB;
      root.appendSortKey(a, Encoding::Utf8, keyA);
      root.appendSortKey(b, Encoding::Utf8, keyB);
      const int byKeys = keyA.compare(keyB);
      const int direct = root.compare(a, b, Encoding::Utf8);
      // Only the signs are compared, since the two results may differ in size. Each pair is tried
      // both ways round, and each text against itself.
      EXPECT_EQ(byKeys < 0, direct < 0) << a << " / " << b;
      EXPECT_EQ(byKeys == 0, direct == 0) << a << " / " << b;
    }
  }
}

TEST(Collation, TheSearchOrdersByTheCollationItWasGiven) {
  for (const char* locale : {"sv_SE", "de_DE"}) {
    Search search{Collation(locale)};
    search.loadBytes("zon,1,x\n\xE4ng,1,x\nang,1,x");
    const std::vector<std::uint32_t>& order = search.order(SortOrder::Alphabetical);
    // Lines are numbered from 0 in file order: zon, äng, ang. Swedish puts ä after z, giving 2, 0,
    // 1; German puts it beside a, giving 2, 1, 0.
    const std::vector<std::uint32_t> expected =
        std::string(locale) == "sv_SE" ? std::vector<std::uint32_t>{2, 0, 1} : std::vector<std::uint32_t>{2, 1, 0};
    EXPECT_EQ(order, expected) << locale;
  }
}

}  // namespace
}  // namespace quorvane
