#pragma once

#include <QtGlobal>
#include <vector>

namespace quorvane::ui {

// Where a character came from: a column of a loaded line (group = the line's number) or a place
// in the sequence of everything typed or pasted since (group kTyped).
struct CharacterOrigin {
  static constexpr qint64 kTyped = -1;
  qint64 group = kTyped;
  qsizetype index = 0;
  bool operator==(const CharacterOrigin&) const = default;
  CharacterOrigin advanced(qsizetype by) const { return {group, index + by}; }
};

// The origins of the characters of one edited line, kept as runs of neighbouring origins. Undo
// groups the removal of neighbouring characters into one step only when they were neighbours
// where they came from too, as a text document's undo does.
class CharacterOrigins {
 public:
  CharacterOrigins() = default;
  // `length` characters whose origins follow each other from `first`.
  static CharacterOrigins run(CharacterOrigin first, qsizetype length);

  CharacterOrigin at(qsizetype position) const;
  CharacterOrigins mid(qsizetype position, qsizetype length) const;
  void append(const CharacterOrigins& other);

 private:
  struct Run {
    CharacterOrigin first;
    qsizetype length;
  };
  std::vector<Run> runs_;
};

}  // namespace quorvane::ui
