#include "quorvane/points_order_line.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

TEST(PointsOrderLine, MovesThePointsToTheFront) {
  struct Case {
    std::string line, hitLine;
  };
  const Case cases[] = {
      {"Alpha,12,al ne", "12,Alpha,al ne"},
      {"Alpha,12", ",Alpha,12"},
      {"Heading", ",,Heading"},
      {"", ",,"},
      {"a,b,c,d", "b,a,c,d"},
      {",,", ",,"},
  };
  for (const Case& c : cases) {
    std::string out = "kept:";
    PointsOrderLine(c.line).appendTo(out, Encoding::Windows1252);
    EXPECT_EQ(out, "kept:" + c.hitLine) << c.line;
  }
  // Cut to 255 characters, and in UTF-8 never inside a character.
  std::string out;
  PointsOrderLine(std::string(200, 'n') + ",12," + std::string(60, 'c')).appendTo(out, Encoding::Windows1252);
  EXPECT_EQ(out, "12," + std::string(200, 'n') + "," + std::string(51, 'c'));
  out.clear();
  std::string umlauts;
  for (int i = 0; i < 254; ++i) umlauts += "\xC3\xA4";
  PointsOrderLine("a,1," + umlauts).appendTo(out, Encoding::Utf8);
  EXPECT_EQ(out, "1,a," + umlauts.substr(0, 2 * 251));
}

// A line with both its commas reads as its own characters in another order: each character, and
// each run of characters that lies one after another in the line, is where the composed line has
// it, for fields of every size from empty on, the points longer than a run too.
TEST(PointsOrderLine, ReadsEachCharacterAndRunFromTheLineWhereTheComposedLineHasIt) {
  for (const std::string line : {"Firm,12,Fire Co Su", "Fire,12,Fire Co Sv", "a,1,", ",,", ",12,Co", "Fireball,,ElFi",
                                 "Wall of Fire,123456789012,Co,Su", "N,2,Categories of a long line"}) {
    const PointsOrderLine points(line);
    ASSERT_TRUE(points.rearrangesLine()) << line;
    std::string composed;
    points.appendTo(composed, Encoding::Windows1252);
    ASSERT_EQ(composed.size(), line.size()) << line;
    for (std::size_t at = 0; at < line.size(); ++at) {
      EXPECT_EQ(points.at(at), composed[at]) << line << " at " << at;
      for (std::size_t count = 1; at + count <= line.size(); ++count) {
        const std::size_t inLine = points.inLine(at, count);
        if (inLine == PointsOrderLine::npos) continue;
        EXPECT_EQ(line.substr(inLine, count), composed.substr(at, count)) << line << " at " << at << ", " << count;
      }
    }
    // The name and the rest of the line lie one after another in it.
    const std::size_t nameStart = line.find(',', line.find(',') + 1) - line.find(',');
    EXPECT_NE(points.inLine(nameStart, line.find(',')), PointsOrderLine::npos) << line;
    EXPECT_NE(points.inLine(line.find(',', line.find(',') + 1), 1), PointsOrderLine::npos) << line;
  }
  for (const std::string line : {"Heading", "Fire,12", ""})
    EXPECT_FALSE(PointsOrderLine(line).rearrangesLine()) << line;
}

}  // namespace
}  // namespace quorvane
