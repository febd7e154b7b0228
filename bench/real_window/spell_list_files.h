#pragma once

#include <QString>
#include <cstddef>
#include <string_view>

namespace quorvane::bench {

// The generated spell list of one size on disk, kept in a folder between runs (generating a
// billion bytes takes a while), and the same list with one more line, whose name is a hit of
// "fire" and sorts before every other, for a save that changes the hits on screen.
struct SpellListFiles {
  std::size_t lines = 0;
  QString list;
  QString listWithOneMore;
  std::size_t bytes = 0;
};

// Makes the files of `lines` lines in `folder`, unless they are there already.
SpellListFiles spellListFiles(const QString& folder, std::size_t lines);

// The count the status line gives for the name `name` with points Min 0 to Max `maxPoints`, no
// category, in `file`, worked out here line by line as a user would check it: the name is what
// comes before the first comma, compared with A-Z in either case, and points that are no number
// pass. The generated points are plain numbers or none.
std::size_t hitCount(std::string_view file, std::string_view name, int maxPoints);
std::size_t hitCount(const QString& path, std::string_view name, int maxPoints);

}  // namespace quorvane::bench
