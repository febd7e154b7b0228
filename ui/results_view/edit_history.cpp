#include "ui/results_view/edit_history.h"

namespace quorvane::ui {

namespace {

using Command = EditKind::Command;

// The later splice's lines lay inside what the earlier one had put in: one splice undoes both.
bool absorb(EditableLines::Splice& earlier, const EditableLines::Splice& later) {
  const qsizetype replaced = later.segmentLineCount();
  if (later.firstLine < earlier.firstLine || later.firstLine + replaced > earlier.firstLine + earlier.lineCount) {
    return false;
  }
  earlier.lineCount += later.lineCount - replaced;
  return true;
}

TextPosition after(TextPosition position, qsizetype columns) { return {position.line, position.column + columns}; }

}  // namespace

void EditHistory::clear() {
  steps_.clear();
  done_ = 0;
}

bool EditHistory::merge(Step& last, EditableLines::Splice& undo, const TextChange& change, const EditKind& kind) {
  EditKind& previous = last.kind;
  if (kind.compound || previous.command != kind.command) return false;
  if (kind.command == Command::Insertion) {
    if (kind.start != previous.end || kind.firstOrigin != previous.nextOrigin || !absorb(last.splice, undo)) {
      return false;
    }
    previous.end = kind.end;
    previous.nextOrigin = kind.nextOrigin;
    last.change.end = change.end;
    last.change.caret = change.caret;
    return true;
  }
  if (kind.command != Command::Removal || previous.compound) return false;
  const bool forward =
      kind.start == previous.start && kind.firstOrigin == previous.firstOrigin.advanced(previous.length);
  const bool backward = after(kind.start, kind.length) == previous.start &&
                        kind.firstOrigin.advanced(kind.length) == previous.firstOrigin;
  if (!(forward || backward) || !absorb(last.splice, undo)) return false;
  if (backward) {
    previous.start = kind.start;
    previous.firstOrigin = kind.firstOrigin;
  }
  previous.length += kind.length;
  last.undoCaret = after(previous.start, previous.length);
  last.change = {previous.start, last.undoCaret, previous.start, previous.start};
  return true;
}

void EditHistory::record(EditableLines::Splice undo, const TextChange& change, TextPosition before,
                         const EditKind& kind) {
  steps_.resize(done_);
  if (done_ > 0 && merge(steps_.back(), undo, change, kind)) return;
  steps_.push_back({std::move(undo), change, before, kind});
  done_ = steps_.size();
}

TextChange EditHistory::nextUndo() const {
  const Step& step = steps_[done_ - 1];
  return {step.change.from, step.change.end, step.change.to, step.undoCaret};
}

void EditHistory::undo(EditableLines& lines) {
  if (!canUndo()) return;
  Step& step = steps_[--done_];
  step.splice = lines.apply(std::move(step.splice));
}

void EditHistory::redo(EditableLines& lines) {
  if (!canRedo()) return;
  Step& step = steps_[done_++];
  step.splice = lines.apply(std::move(step.splice));
}

}  // namespace quorvane::ui
