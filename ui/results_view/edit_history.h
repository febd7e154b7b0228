#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "ui/results_view/editable_lines.h"

namespace quorvane::ui {

// What an edit did, as far as grouping it with the next one into one undo step goes.
struct EditKind {
  enum class Command { Other, Insertion, Removal };
  Command command = Command::Other;
  // The edit was several commands at once (a selection replaced or removed, a paste), which
  // nothing joins afterwards, though typing may still continue its insertion.
  bool compound = false;
  // Insertion: where it began and ended, and the origin of its first character and of the one
  // that would follow it.
  // Removal: where it happened, how many characters it took and the first one's origin.
  TextPosition start;
  TextPosition end;
  CharacterOrigin firstOrigin;
  CharacterOrigin nextOrigin;
  qsizetype length = 0;
};

// An edit as places in the text: what lay between `from` and `to` was replaced by text that
// ends at `end`; and where the caret goes.
struct TextChange {
  TextPosition from;
  TextPosition to;
  TextPosition end;
  TextPosition caret;
};

// The undo and redo stacks of a results view's edits. Each step holds only the text it took out:
// what it removed while it is done, what it inserted once it is undone; and where the caret goes
// when it is undone or redone. Typing continues the insertion before it, and characters removed
// one by one in a row join one step, when they were neighbours where they came from, as a plain
// text edit's undo groups them. The steps hold about kMemoryBound bytes at most: the oldest are
// forgotten to make room for a new one, which is kept even when it alone holds more.
class EditHistory {
 public:
  static constexpr std::size_t kMemoryBound = std::size_t{64} << 20;

  void clear();
  bool canUndo() const { return done_ > 0; }
  bool canRedo() const { return done_ < steps_.size(); }

  // Records an edit just made, `change`, with the caret where it belongs after a redo; `undo`
  // undoes it, and the caret belongs at `before` after an undo.
  void record(EditableLines::Splice undo, const TextChange& change, TextPosition before, const EditKind& kind);

  // What the next undo or redo would change; only while there is one.
  TextChange nextUndo() const;
  TextChange nextRedo() const { return steps_[done_].change; }
  // Undoes or redoes one step on `lines`, if there is one.
  void undo(EditableLines& lines);
  void redo(EditableLines& lines);

 private:
  // The text taken out between two places of one text: the part of the first line from the first
  // place, the lines between whole, and the part of the last line up to the second place. A line
  // that was the source's own, unedited, is kept as the source's line: it goes back whole.
  struct Taken {
    EditedLine first;
    std::optional<EditedLine> last;  // only when the places lie on different lines
    std::vector<EditableLines::Segment> between;
    std::optional<EditableLines::Segment> firstSource;
    std::optional<EditableLines::Segment> lastSource;
    std::size_t memoryUsed() const;
  };
  struct Step {
    Taken taken;        // what the step removed, or once undone what it inserted
    TextChange change;  // what the step did
    TextPosition undoCaret;
    EditKind kind;
  };
  static Taken takenFrom(const std::vector<EditableLines::Segment>& segments, TextPosition from, TextPosition to);
  // Takes the text between two places out of `lines`, or puts it back at a place.
  static Taken take(EditableLines& lines, TextPosition from, TextPosition to);
  static void put(EditableLines& lines, TextPosition at, const Taken& taken);
  bool merge(Step& last, Taken& removed, const TextChange& change, const EditKind& kind);
  // Forgets the oldest steps done, past the newest, while they hold more than the bound.
  void forgetOldest();
  // Swaps the step's text with the text between its change's start and `end`.
  void swapTaken(EditableLines& lines, Step& step, TextPosition end);
  void uncount(const Step& step) { memoryUsed_ -= step.taken.memoryUsed(); }
  void count(const Step& step) { memoryUsed_ += step.taken.memoryUsed(); }

  std::size_t memoryUsed_ = 0;  // by all steps
  std::deque<Step> steps_;
  std::size_t done_ = 0;
};

}  // namespace quorvane::ui
