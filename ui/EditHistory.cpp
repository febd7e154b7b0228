/*
 * Keeps edits as a list of steps split by done_: steps below it can be undone, the rest redone. A
 * new edit drops the redoable steps, then joins the last step or is appended. Splices describe
 * whole lines, so undo and redo must run in list order against the same text.
 */
#include "ui/EditHistory.h"

namespace quorvane::ui {

namespace {

using Command = EditKind::Command;

// The later splice's lines lay inside what the earlier one had put in: one splice undoes both.
bool absorb(EditableLines::Splice& earlier, const EditableLines::Splice& later) {
  const qsizetype replaced = later.segmentLineCount();
  if (later.firstLine < earlier.firstLine ||
      later.firstLine + replaced > earlier.firstLine + earlier.lineCount) {
    return false;
  }
  // With one line covered, a later splice that takes out two lines and puts back one makes it 1 +
  // 2 - 1 = 2.
  earlier.lineCount += later.lineCount - replaced;
  return true;
}

TextPosition after(TextPosition position, qsizetype columns) { return {position.line, position.column + columns}; }

}  // namespace

void EditHistory::clear() {
  steps_.clear();
  done_ = 0;
}

bool EditHistory::merge(Step& last, EditableLines::Splice& undo, TextPosition caret, const EditKind& kind) {
  EditKind& previous = last.kind;
  if (kind.compound || previous.command != kind.command) return false;
  if (kind.command == Command::Insertion) {
    // absorb() changes the last step when it succeeds, so it is tested last.
    if (kind.start != previous.end || kind.firstOrigin != previous.nextOrigin || !absorb(last.splice, undo)) {
      return false;
    }
    previous.end = kind.end;
    previous.nextOrigin = kind.nextOrigin;
    last.redoCaret = caret;
    return true;
  }
  if (kind.command != Command::Removal || previous.compound) return false;
  const bool forward = kind.start == previous.start && kind.firstOrigin == previous.firstOrigin.advanced(previous.length);
  // Backspacing at column 7 after a removal that started there gives start 6, length 2 and an undo
  // caret at column 8.
  const bool backward = after(kind.start, kind.length) == previous.start &&
                        kind.firstOrigin.advanced(kind.length) == previous.firstOrigin;
  if (!(forward || backward) || !absorb(last.splice, undo)) return false;
  if (backward) {
    previous.start = kind.start;
    previous.firstOrigin = kind.firstOrigin;
  }
  previous.length += kind.length;
  last.undoCaret = after(previous.start, previous.length);
  last.redoCaret = previous.start;
  return true;
}

void EditHistory::record(EditableLines::Splice undo, TextPosition before, TextPosition caret, const EditKind& kind) {
  steps_.resize(done_);
  if (done_ > 0 && merge(steps_.back(), undo, caret, kind)) return;
  steps_.push_back({std::move(undo), before, caret, kind});
  done_ = steps_.size();
}

std::optional<TextPosition> EditHistory::undo(EditableLines& lines) {
  if (!canUndo()) return std::nullopt;
  Step& step = steps_[--done_];
  // Applying a splice yields its inverse, kept in the same step for redo().
  step.splice = lines.apply(std::move(step.splice));
  return step.undoCaret;
}

std::optional<TextPosition> EditHistory::redo(EditableLines& lines) {
  if (!canRedo()) return std::nullopt;
  Step& step = steps_[done_++];
  step.splice = lines.apply(std::move(step.splice));
  return step.redoCaret;
}

}  // namespace quorvane::ui
