#include "ui/results_view/source_offsets.h"

#include <algorithm>

namespace quorvane::ui {

void SourceOffsets::reset(const LineSource* source) {
  source_ = source;
  checkpoints_.assign(1, 0);
}

void SourceOffsets::reach(qsizetype index) {
  while (static_cast<qsizetype>(checkpoints_.size()) <= index) {
    const qsizetype from = (static_cast<qsizetype>(checkpoints_.size()) - 1) * kStride;
    const qsizetype to = std::min(from + kStride, source_->lineCount());
    checkpoints_.push_back(checkpoints_.back() + spans(from, to));
  }
}

qsizetype SourceOffsets::offsetOf(qsizetype line) {
  const qsizetype checkpoint = line / kStride;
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
