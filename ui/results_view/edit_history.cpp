/*
 * Undoes and redoes by exchanging text: going either way takes the present text out of the lines,
 * puts the step's held text in and keeps what came out for the way back. The steps before done_
 * are done; those from it on are undone and are dropped when a new edit is recorded. Recording
 * cuts the removed text out of the segments that the edit's splice returned, joins it to the last
 * step where the two continue each other, and then trims the oldest steps to the memory bound. A
 * step's places hold only for the text as it was around that edit, so steps are applied strictly
 * in stack order.
 */
#include "ui/results_view/edit_history.h"

#include "ui/results_view/run_parts.h"

namespace quorvane::ui {

namespace {

using Command = EditKind::Command;
using Segment = EditableLines::Segment;

TextPosition after(TextPosition position, qsizetype columns) { return {position.line, position.column + columns}; }

// Line `index` of the lines `segments` make up, as a segment of its own.
Segment lineOf(const std::vector<Segment>& segments, qsizetype index) {
  // With segments of 3 and 2 lines, index 4 passes the first, becomes 1 and gives line first + 1
  // of the second.
  for (const Segment& segment : segments) {
    if (index < segment.count) return {segment.edited, segment.first + index, 1};
    index -= segment.count;
  }
  return {};
}

// Lines [first, first + count) of the lines `segments` make up.
std::vector<Segment> linesOf(const std::vector<Segment>& segments, qsizetype first, qsizetype count) {
  std::vector<Segment> lines;
  forEachPartIn(
      segments, first, count, [](const Segment& segment) { return segment.count; },
      [&](const Segment& segment, qsizetype from, qsizetype taken) {
        lines.push_back({segment.edited, segment.first + from, taken});
      });
  return lines;
}

// A character held may begin a run of origins of its own.
constexpr std::size_t kBytesPerCharacter = sizeof(QChar) + sizeof(CharacterOrigin) + sizeof(qsizetype);

std::size_t charactersOf(const std::vector<Segment>& segments) {
  std::size_t characters = 0;
  for (const Segment& segment : segments) {
    // Unedited lines stay in the source, so a step that holds them costs only the segment.
    if (!segment.edited) continue;
    characters += static_cast<std::size_t>(segment.edited->offset(segment.first + segment.count) -
                                           segment.edited->offset(segment.first));
  }
  return characters;
}

}  // namespace

std::size_t EditHistory::Taken::memoryUsed() const {
  std::size_t characters = static_cast<std::size_t>(first.text.size()) + charactersOf(between);
  if (last) characters += static_cast<std::size_t>(last->text.size());
  return sizeof(Step) + between.size() * sizeof(Segment) + characters * kBytesPerCharacter;
}

// The text between `from` and `to` taken from the lines `segments` make up, the first of them
// being line from.line.
EditHistory::Taken EditHistory::takenFrom(const std::vector<Segment>& segments, TextPosition from, TextPosition to) {
  Taken taken;
  auto part = [&](qsizetype index, qsizetype start, std::optional<qsizetype> end, EditedLine& into,
                  std::optional<Segment>& source) {
    const Segment line = lineOf(segments, index);
    // An unedited line is kept whole, whatever columns were asked for, and `into` stays empty:
    // put() sets the entire line back.
    if (!line.edited) {
      source = line;
      return;
    }
    const EditedLine edited = line.edited->editedLine(line.first);
    const qsizetype length = end.value_or(edited.text.size()) - start;
    into = {edited.text.mid(start, length), edited.origins.mid(start, length)};
  };
  const qsizetype lineCount = to.line - from.line + 1;
  if (lineCount == 1) {
    part(0, from.column, to.column, taken.first, taken.firstSource);
    return taken;
  }
  part(0, from.column, std::nullopt, taken.first, taken.firstSource);
  taken.last.emplace();
  part(lineCount - 1, 0, to.column, *taken.last, taken.lastSource);
  taken.between = linesOf(segments, 1, lineCount - 2);
  return taken;
}

EditHistory::Taken EditHistory::take(EditableLines& lines, TextPosition from, TextPosition to) {
  // Taking the lines out and putting them back tells how they are made up.
  const qsizetype lineCount = to.line - from.line + 1;
  const EditableLines::Splice touched = lines.apply({from.line, lineCount, {}});
  lines.apply({from.line, 0, touched.segments});
  Taken taken = takenFrom(touched.segments, from, to);
  // Replacing nothing with nothing would still turn a source line into an edited one, so an empty
  // range leaves the lines alone.
  if (from != to) lines.replace(from, to, QString(), CharacterOrigins());
  return taken;
}

void EditHistory::put(EditableLines& lines, TextPosition at, const Taken& taken) {
  QString text = taken.first.text;
  CharacterOrigins origins = taken.first.origins;
  if (taken.last) {
    text += u'\n';
    // The line break needs an origin as well, or the origins after it would be one place off from
    // their characters.
    origins.append(CharacterOrigins::run({}, 1));
    text += taken.last->text;
    origins.append(taken.last->origins);
  }
  if (!text.isEmpty()) lines.replace(at, at, text, origins);
  if (taken.firstSource) lines.apply({at.line, 1, {*taken.firstSource}});
  // The last line is still right below the first here; the lines between go in afterwards and push
  // it down to its place.
  if (taken.lastSource) lines.apply({at.line + 1, 1, {*taken.lastSource}});
  if (!taken.between.empty()) lines.apply({at.line + 1, 0, taken.between});
}

void EditHistory::clear() {
  steps_.clear();
  memoryUsed_ = 0;
  done_ = 0;
}

bool EditHistory::merge(Step& last, Taken& removed, const TextChange& change, const EditKind& kind) {
  EditKind& previous = last.kind;
  // Every refusal in this method comes before anything is changed, so record() can still store
  // `removed` as a step of its own.
  if (kind.compound || previous.command != kind.command) return false;
  if (kind.command == Command::Insertion) {
    // Typing removes nothing, so the step goes on undoing to what it removed.
    if (kind.start != previous.end || kind.firstOrigin != previous.nextOrigin || change.from != change.to) {
      return false;
    }
    // Typing one character at column 3 and another at column 4 leaves one step: from 3 to 3,
    // ending at 5.
    previous.end = kind.end;
    previous.nextOrigin = kind.nextOrigin;
    last.change.end = change.end;
    last.change.caret = change.caret;
    return true;
  }
  // When the line was still the source's own, `removed.first` holds no text that could be joined
  // on.
  if (kind.command != Command::Removal || previous.compound || removed.firstSource) return false;
  // Removing forwards at column 2 takes the characters of columns 2 and 3 in turn: the start stays
  // 2, and origin 3 is 2 advanced by the length 1.
  const bool forward =
      kind.start == previous.start && kind.firstOrigin == previous.firstOrigin.advanced(previous.length);
  // Removing backwards takes column 3 and then column 2: the later removal ends where the earlier
  // one started, in place and in origin.
  const bool backward = after(kind.start, kind.length) == previous.start &&
                        kind.firstOrigin.advanced(kind.length) == previous.firstOrigin;
  if (!(forward || backward)) return false;
  // A step that puts back its source line whole puts back every character removed from it.
  if (!last.taken.firstSource) {
    EditedLine& kept = last.taken.first;
    if (backward) {
      // The character removed later stood before those already held, so its origins and text go in
      // front.
      removed.first.origins.append(kept.origins);
      kept = {removed.first.text + kept.text, std::move(removed.first.origins)};
    } else {
      kept.text += removed.first.text;
      kept.origins.append(removed.first.origins);
    }
  }
  if (backward) {
    previous.start = kind.start;
    previous.firstOrigin = kind.firstOrigin;
  }
  previous.length += kind.length;
  // The joined step is described in the text as it was before its first removal. With start 2 and
  // length 2 it replaces 2 to 4 by nothing, and undoing it leaves the caret at 4, behind the text
  // put back.
  last.undoCaret = after(previous.start, previous.length);
  last.change = {previous.start, last.undoCaret, previous.start, previous.start};
  return true;
}

void EditHistory::record(EditableLines::Splice undo, const TextChange& change, TextPosition before,
                         const EditKind& kind) {
  while (steps_.size() > done_) {
    uncount(steps_.back());
    steps_.pop_back();
  }
  // The segments must begin with line change.from.line, since takenFrom() counts its lines from
  // there.
  Taken removed = takenFrom(undo.segments, change.from, change.to);
  if (done_ > 0) {
    Step& last = steps_.back();
    // The step's size leaves the total before merging changes it and is added again afterwards,
    // merged or not.
    uncount(last);
    const bool merged = merge(last, removed, change, kind);
    count(last);
    if (merged) return forgetOldest();
  }
  steps_.push_back({std::move(removed), change, before, kind});
  count(steps_.back());
  done_ = steps_.size();
  forgetOldest();
}

void EditHistory::forgetOldest() {
  // The newest step stays whatever its size. record() calls this when all steps are done, so done_
  // cannot fall below 1.
  while (steps_.size() > 1 && memoryUsed_ > kMemoryBound) {
    uncount(steps_.front());
    steps_.pop_front();
    --done_;
  }
}

TextChange EditHistory::nextUndo() const {
  // Needs canUndo(). Typing two characters at column 3 is the change 3 to 3 ending at 5; its undo
  // replaces 3 to 5 by text that ends at 3.
  const Step& step = steps_[done_ - 1];
  return {step.change.from, step.change.end, step.change.to, step.undoCaret};
}

void EditHistory::swapTaken(EditableLines& lines, Step& step, TextPosition end) {
  // Both texts start at the same place, so the present one has to come out before the held one
  // goes in.
  Taken out = take(lines, step.change.from, end);
  put(lines, step.change.from, step.taken);
  // The size is computed from the text held, so it is subtracted before that text is exchanged.
  uncount(step);
  step.taken = std::move(out);
  count(step);
}

void EditHistory::undo(EditableLines& lines) {
  if (!canUndo()) return;
  Step& step = steps_[done_ - 1];
  // While the step is done its text reaches to change.end; once it is undone, the old text reaches
  // to change.to, which redo() passes.
  swapTaken(lines, step, step.change.end);
  --done_;
}

void EditHistory::redo(EditableLines& lines) {
  if (!canRedo()) return;
  Step& step = steps_[done_];
  swapTaken(lines, step, step.change.to);
  ++done_;
}

}  // namespace quorvane::ui
