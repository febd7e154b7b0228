/*
 * Pins how typed text becomes a number: readInteger gives a 32-bit value or nothing, pointsValue
 * the signed low 16 bits or -1, and spinEditValue the uncut value or 0.
 */
#include "quorvane/points.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

TEST(PointsValue, ReadsTheLow16BitsOfA32BitInteger) {
  struct Case {
    std::string text;
    int value;
  };
  // An expected -1 has two sources: "abc" cannot be read, while "65535" reads and has all 16 low
  // bits set. 40000 becomes 40000 - 65536 = -25536.
  const Case cases[] = {
      {"12", 12},
      {"  12", 12},
      {"\t12", -1},
      {"12 ", -1},
      {"   ", -1},
      {"", -1},
      {"+12", 12},
      {"-5", -5},
      {"$1F", 31},
      {"$1f", 31},
      {"$", -1},
      {"-$FFFF", 1},
      {"+$10", 16},
      {"$-1", -1},
      {"1.5", -1},
      {"abc", -1},
      {"-", -1},
      {"+", -1},
      {"-1", -1},
      {"65536", 0},
      {"70000", 4464},
      {"40000", -25536},
      {"65535", -1},
      {"$FFFF", -1},
      {"123456789", -13035},
      {"000000012", 12},
      {"4294967296", -1},
      {"2147483647", -1},
      {"2147483648", -1},
      {"-2147483648", 0},
      {"-2147483649", -1},
      {"$FFFFFFFF", -1},
      {"$80000000", 0},
      {"$100000000", -1},
      {"$0000000000012", 18},
      {"000000000000000000000000250", 250},
      {"99999999999999999999999", -1},
      {"1 2", -1},
      {"++1", -1},
      {"0x10", -1},
      {"12a", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(pointsValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(PointsValue, IntegerReadingKeepsAll32Bits) {
  EXPECT_EQ(readInteger("70000"), 70000);
  // Spelled as a subtraction because the literal 2147483648 does not fit an int, even with a minus
  // before it.
  EXPECT_EQ(readInteger("-2147483648"), -2147483647 - 1);
  // Hex digits may fill all 32 bits and wrap to a negative, whereas decimal 2147483648 is refused.
  EXPECT_EQ(readInteger("$FFFFFFFF"), -1);
  EXPECT_EQ(readInteger("-$80000000"), -2147483647 - 1);
  EXPECT_EQ(readInteger("2147483648"), std::nullopt);
}

TEST(PointsValue, SpinEditTextThatIsNoIntegerReadsAsZero) {
  EXPECT_EQ(spinEditValue("250"), 250);
  EXPECT_EQ(spinEditValue(" -3"), -3);
  EXPECT_EQ(spinEditValue(""), 0);
  EXPECT_EQ(spinEditValue("1,5"), 0);
  EXPECT_EQ(spinEditValue("100000"), 100000);
}

}  // namespace
}  // namespace quorvane
