#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "ui/results_view/character_origins.h"

namespace quorvane::ui {

// One line the user has edited: its text and where its characters came from.
struct EditedLine {
  QString text;
  CharacterOrigins origins;
};

// The lines one edit made, held as the one text they came in, line breaks and all: in a byte a
// character where each is Latin-1 and no line is long, else as the toolkit holds text, with where
// each line starts and the origins of the text's characters as runs. A paste of many lines so
// costs little more than its characters, and a block of one line hands it out without a copy.
class EditedBlock {
 public:
  // `text` parted into lines at each '\n', its characters from `origins`.
  EditedBlock(const QString& text, const CharacterOrigins& origins);
  // `line`, which holds no '\n', as one line, which a line of megabytes is made without reading it.
  struct OneLine {};
  EditedBlock(const QString& line, const CharacterOrigins& origins, OneLine);

  qsizetype lineCount() const { return static_cast<qsizetype>(starts_.size()) - 1; }
  QString line(qsizetype index) const;
  qsizetype lineLength(qsizetype index) const { return offset(index + 1) - offset(index) - 1; }
  EditedLine editedLine(qsizetype index) const;
  CharacterOrigin originAt(qsizetype index, qsizetype column) const { return origins_.at(offset(index) + column); }
  // Where line `index` starts in the text, the lines before it each counting one more for its line
  // break; lineCount() gives the end, after a line break of the last line too.
  qsizetype offset(qsizetype index) const { return starts_[static_cast<std::size_t>(index)]; }
  // The line of those in [first, end) where `offset` falls, a line break counting with its line.
  qsizetype lineAt(qsizetype offset, qsizetype first, qsizetype end) const;

 private:
  void hold(const QString& text, qsizetype longestLine);

  bool inLatin1_ = false;
  QString wide_;
  QByteArray latin1_;
  std::vector<qsizetype> starts_;
  CharacterOrigins origins_;
};

}  // namespace quorvane::ui
