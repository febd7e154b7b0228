/*
 * Keeps a generated spell list and a twin one line longer on disk, and counts by plain scanning
 * the hits a search of them should give. Counting by path maps the file and hands its bytes to the
 * text scan, which cuts out each line's name and points for the two helpers to judge.
 */
#include "spell_list_files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "spell_file_generator.h"

namespace quorvane::bench {
namespace {

constexpr std::string_view kOneMoreLine = "A Fire Unlike Any,1,ElFi\n";

// QSaveFile renames into place at commit, so a broken-off run leaves no partial list for a later
// existence check to accept.
void write(const QString& path, std::string_view first, std::string_view second = {}) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(first.data(), static_cast<qint64>(first.size())) < 0 ||
      file.write(second.data(), static_cast<qint64>(second.size())) < 0 || !file.commit()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::exit(1);
  }
}

char lowerAtoZ(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool nameHolds(std::string_view name, std::string_view wanted) {
  // With `wanted` empty, std::search returns begin, which equals end for an empty name; the first
  // test lets that name pass.
  return wanted.empty() || std::search(name.begin(), name.end(), wanted.begin(), wanted.end(),
                                       [](char a, char b) { return lowerAtoZ(a) == lowerAtoZ(b); }) != name.end();
}

// Whether the points text, one of the generator's, passes 0 to `maxPoints`.
bool pointsPass(std::string_view points, int maxPoints) {
  // Only digits get past here: "-5" and "12a" pass at once, and the lower bound 0 needs no test.
  if (points.empty() || !std::all_of(points.begin(), points.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return true;
  }
  return std::atoi(std::string(points).c_str()) <= maxPoints;
}

}  // namespace

SpellListFiles spellListFiles(const QString& folder, std::size_t lines) {
  SpellListFiles files;
  files.lines = lines;
  files.list = QStringLiteral("%1/spells-%2.txt").arg(folder).arg(lines);
  files.listWithOneMore = QStringLiteral("%1/spells-%2-one-more.txt").arg(folder).arg(lines);
  if (!QFileInfo::exists(files.list) || !QFileInfo::exists(files.listWithOneMore)) {
    std::printf("Generating %zu lines in %s\n", lines, qPrintable(folder));
    std::fflush(stdout);
    const std::string list = generateSpellFile(lines);
    write(files.list, list);
    write(files.listWithOneMore, list, kOneMoreLine);
  }
  files.bytes = static_cast<std::size_t>(QFileInfo(files.list).size());
  return files;
}

std::size_t hitCount(std::string_view file, std::string_view name, int maxPoints) {
  std::size_t count = 0;
  while (!file.empty()) {
    // A last line without a line feed gives npos, which min cuts to the length left. For "A,1\nB"
    // end is 3, then 1, and 4, then 1 characters are removed.
    const std::size_t end = std::min(file.find('\n'), file.size());
    const std::string_view line = file.substr(0, end);
    file.remove_prefix(std::min(end + 1, file.size()));
    const std::size_t firstComma = line.find(',');
    const std::string_view lineName =
        firstComma == std::string_view::npos ? std::string_view{} : line.substr(0, firstComma);
    std::string_view points;
    if (firstComma != std::string_view::npos) {
      // "Fire,30,ElFi" has commas at 4 and 7, so 2 characters from 5 give "30"; with one comma the
      // points stay empty and pass.
      const std::size_t secondComma = line.find(',', firstComma + 1);
      if (secondComma != std::string_view::npos) points = line.substr(firstComma + 1, secondComma - firstComma - 1);
    }
    if (nameHolds(lineName, name) && pointsPass(points, maxPoints)) ++count;
  }
  return count;
}

std::size_t hitCount(const QString& path, std::string_view name, int maxPoints) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  // The mapping holds while `file` is open, which covers the scan. An empty file gives no mapping
  // and counts 0.
  const uchar* bytes = file.map(0, file.size());
  if (bytes == nullptr) return 0;
  return hitCount(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(file.size())), name,
                  maxPoints);
}

}  // namespace quorvane::bench
