#pragma once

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

// The undo and redo stacks of a results view's edits. Each step holds the splice that undoes it
// and where the caret goes when it is undone or redone. Typing continues the insertion before it,
// and characters removed one by one in a row join one step, when they were neighbours where
// they came from, as a plain text edit's undo groups them.
class EditHistory {
 public:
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
  struct Step {
    EditableLines::Splice splice;  // undoes the step, or redoes it once undone
    TextChange change;             // what the step did
    TextPosition undoCaret;
    EditKind kind;
  };
  bool merge(Step& last, EditableLines::Splice& undo, const TextChange& change, const EditKind& kind);

  std::vector<Step> steps_;
  std::size_t done_ = 0;
};

}  // namespace quorvane::ui
