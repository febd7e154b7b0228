#include "ui/results_view/source_offsets.h"

#include <algorithm>

namespace quorvane::ui {

void SourceOffsets::reset(const LineSource* source) {
  source_ = source;
  checkpoints_.assign(1, 0);
}

// Every checkpoint missing up to `index` is asked of the source in one go.
void SourceOffsets::reach(qsizetype index) {
  const auto known = static_cast<qsizetype>(checkpoints_.size()) - 1;
  if (index <= known) return;
  const qsizetype from = known * kStride;
  std::vector<qsizetype> lengths(static_cast<std::size_t>(index - known));
  source_->runLengths(from, kStride, index - known, lengths.data());
  for (qsizetype run = 0; run < index - known; ++run) {
    const qsizetype runStart = std::min(from + run * kStride, source_->lineCount());
    const qsizetype lineBreaks = std::min(runStart + kStride, source_->lineCount()) - runStart;
    checkpoints_.push_back(checkpoints_.back() + lengths[static_cast<std::size_t>(run)] + lineBreaks);
  }
}

qsizetype SourceOffsets::offsetOf(qsizetype line) {
  const qsizetype checkpoint = line / kStride;
  // A line near the end, past the lines summed so far, is counted back from the end where the
  // source knows the whole length of its lines.
  const qsizetype end = source_->lineCount();
  if (end - line < kStride && checkpoint >= static_cast<qsizetype>(checkpoints_.size())) {
    if (const std::optional<qsizetype> whole = source_->wholeLength()) return *whole + end - spans(line, end);
  }
  reach(checkpoint);
  return checkpoints_[static_cast<std::size_t>(checkpoint)] + spans(checkpoint * kStride, line);
}

qsizetype SourceOffsets::lineAt(qsizetype offset, qsizetype first, qsizetype end) {
  // The last checkpoint at or before the offset, reaching no further than the range needs.
  qsizetype checkpoint = first / kStride;
  const qsizetype lastCheckpoint = (end - 1) / kStride;
  reach(checkpoint);
  while (checkpoint < lastCheckpoint) {
    reach(checkpoint + 1);
    if (checkpoints_[static_cast<std::size_t>(checkpoint + 1)] > offset) break;
    ++checkpoint;
  }
  // `first` may lie past its checkpoint's line; an offset before `first` still yields `first`.
  qsizetype line = std::max(first, checkpoint * kStride);
  qsizetype lineOffset = offsetOf(line);
  while (line + 1 < end) {
    const qsizetype next = lineOffset + spans(line, line + 1);
    if (next > offset) break;
    lineOffset = next;
    ++line;
  }
  return line;
}

}  // namespace quorvane::ui
