#pragma once

#include <vector>

#include "ui/line_source.h"

namespace quorvane::ui {

// Character offsets of a source's lines in its whole text, a line break counting one character.
// They are summed lazily, only as far as a question reaches, and kept at every kStride-th line,
// so that a source of millions of lines costs nothing until someone asks about its far end.
class SourceOffsets {
 public:
  static constexpr qsizetype kStride = 64;

  void reset(const LineSource* source);

  // The offset at which line `line` starts (line == lineCount() gives the text's length plus one).
  qsizetype offsetOf(qsizetype line);
  // The last line in [first, end) that starts at or before `offset`.
  qsizetype lineAt(qsizetype offset, qsizetype first, qsizetype end);

 private:
  // The characters of lines [first, end), each with its line break.
  qsizetype spans(qsizetype first, qsizetype end) const { return source_->lengthOf(first, end) + (end - first); }
  // Makes checkpoint `index` known.
  void reach(qsizetype index);

  const LineSource* source_ = nullptr;
  std::vector<qsizetype> checkpoints_;  // offset of line k * kStride
};

}  // namespace quorvane::ui
