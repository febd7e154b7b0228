// The README against the program: its table of category codes is the window's table of boxes,
// and every link in it and in the documents it links to leads somewhere.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "window/category_table.h"

namespace {

// Takes Markdown pages apart with plain string searches, and two independent tests compare the
// results. One test turns the README's text into table rows, keys the captions by lowercased code,
// and looks each entry of kCategoryTable up there. The other starts at the README and follows
// links from page to page, setting each link's anchor against those derived from the headings of
// the page it names. The helpers share no state beyond the source folder, and each works on the
// text it is handed.
const std::filesystem::path kSourceDir = QUORVANE_SOURCE_DIR;

// A file that can't be opened gives an empty string, not an error, so a missing README shows up as
// a wrong number of rows.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string lowercase(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values other
  // than EOF.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The rows of the first table under the heading `heading`, each as its cells, trimmed; the header
// row and the rule under it left out.
std::vector<std::vector<std::string>> tableUnder(const std::string& markdown, const std::string& heading) {
  const std::vector<std::string> lines = linesOf(markdown);
  // The heading must match the whole line, hash signs included; without it no rows come back.
  auto line = std::find(lines.begin(), lines.end(), heading);
  std::vector<std::vector<std::string>> rows;
  if (line == lines.end()) return rows;
  line = std::find_if(line, lines.end(), [](const std::string& text) { return text.starts_with('|'); });
  for (bool header = true; line != lines.end() && line->starts_with('|'); ++line) {
    // Rows count only after this line, so a rule written "| --- |" would leave the result empty.
    if (line->starts_with("|---")) {
      header = false;
      continue;
    }
    if (header) continue;
    std::vector<std::string> cells;
    // Dropping the leading bar avoids an empty first cell: "| `ab` | Text |" gives "`ab`" and
    // "Text", and nothing follows the last bar.
    std::istringstream row(line->substr(1));
    for (std::string cell; std::getline(row, cell, '|');) {
      const auto first = cell.find_first_not_of(' ');
      const auto last = cell.find_last_not_of(' ');
      cells.push_back(first == std::string::npos ? std::string() : cell.substr(first, last - first + 1));
    }
    rows.push_back(cells);
  }
  return rows;
}

// A heading's anchor as a Markdown viewer makes it: lower case, punctuation dropped, spaces as
// hyphens.
std::string anchorOf(const std::string& heading) {
  std::string anchor;
  for (const unsigned char c : heading) {
    // Each space gives its own hyphen, so "Build & Run" becomes "build--run".
    if (std::isalnum(c) || c == '-' || c == '_')
      anchor += static_cast<char>(std::tolower(c));
    else if (c == ' ')
      anchor += '-';
  }
  return anchor;
}

std::set<std::string> anchorsOf(const std::string& markdown) {
  std::set<std::string> anchors;
  bool inCode = false;
  for (const std::string& line : linesOf(markdown)) {
    // Lines starting with a hash inside a fenced block, such as shell comments, are not headings.
    if (line.starts_with("```")) inCode = !inCode;
    if (inCode || !line.starts_with('#')) continue;
    // The added 1 skips the space after the hashes: "## Files" is cut at 3.
    anchors.insert(anchorOf(line.substr(line.find_first_not_of('#') + 1)));
  }
  return anchors;
}

TEST(Readme, ListsEveryCategoryCodeOnceWithItsCaption) {
  const auto rows = tableUnder(readFile(kSourceDir / "README.md"), "### The categories");
  ASSERT_EQ(rows.size(), quorvane::kCategoryCount) << "the README's table of categories has another number of rows";
  std::map<std::string, std::string> captionOfCode;
  for (const std::vector<std::string>& row : rows) {
    ASSERT_EQ(row.size(), 2u);
    // More than two characters means there is a code between the backticks.
    ASSERT_TRUE(row[0].size() > 2 && row[0].front() == '`' && row[0].back() == '`') << row[0];
    const std::string code = lowercase(row[0].substr(1, row[0].size() - 2));
    EXPECT_TRUE(captionOfCode.emplace(code, row[1]).second) << "the code " << row[0] << " is listed twice";
  }
  for (const quorvane::CategoryBox& box : quorvane::kCategoryTable) {
    const auto listed = captionOfCode.find(lowercase(std::string(box.code)));
    if (listed == captionOfCode.end()) {
      ADD_FAILURE() << "the README does not list the code " << box.code;
      continue;
    }
    EXPECT_EQ(listed->second, box.caption) << "the code " << box.code;
  }
}

// The targets of the Markdown links in `markdown`, each `](target)`.
std::vector<std::string> linkTargets(const std::string& markdown) {
  std::vector<std::string> targets;
  for (std::size_t at = markdown.find("]("); at != std::string::npos; at = markdown.find("](", at)) {
    // Steps past the two characters found, so the target starts here and the next search moves on.
    at += 2;
    const std::size_t end = markdown.find(')', at);
    if (end == std::string::npos) break;
    targets.push_back(markdown.substr(at, end - at));
  }
  return targets;
}

// Links to files of the repository, with or without an anchor, and to anchors of the same page.
TEST(Readme, EveryLinkLeadsToAFileAndAHeadingThere) {
  std::vector<std::filesystem::path> pages{kSourceDir / "README.md"};
  std::set<std::filesystem::path> seen;
  while (!pages.empty()) {
    const std::filesystem::path page = pages.back();
    pages.pop_back();
    // Pages may link to each other; without this the walk would not end.
    if (!seen.insert(page).second) continue;
    const std::string markdown = readFile(page);
    for (const std::string& link : linkTargets(markdown)) {
      const std::size_t hash = link.find('#');
      const std::string target = link.substr(0, hash);
      // The anchor keeps its hash: "a.md#build" splits into "a.md" and "#build".
      const std::string anchor = hash == std::string::npos ? std::string() : link.substr(hash);
      if (target.find("://") != std::string::npos) continue;
      // Normalising makes "docs/../README.md" equal to "README.md", so a page reached by two
      // routes is read once.
      const std::filesystem::path linked = target.empty() ? page : (page.parent_path() / target).lexically_normal();
      if (!std::filesystem::exists(linked)) {
        ADD_FAILURE() << page.filename() << " links to " << target << ", which is not there";
        continue;
      }
      if (!anchor.empty()) {
        EXPECT_TRUE(anchorsOf(readFile(linked)).contains(anchor.substr(1)))
            << page.filename() << " links to " << target << anchor << ", a heading that is not there";
      }
      if (linked.extension() == ".md") pages.push_back(linked);
    }
  }
  // Shows that the walk really got beyond the README; paths compare by their parts, so the source
  // folder must itself be in normal form.
  EXPECT_TRUE(seen.contains(kSourceDir / "docs" / "how-it-works.md"));
  EXPECT_TRUE(seen.contains(kSourceDir / "docs" / "development.md"));
}

}  // namespace
