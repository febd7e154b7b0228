#pragma once

#include <memory>
#include <vector>

#include "ui/line_source.h"
#include "ui/results_view/character_origins.h"
#include "ui/results_view/edited_block.h"
#include "ui/results_view/source_offsets.h"
#include "ui/results_view/text_position.h"

namespace quorvane::ui {

// The text of a results view: the source's lines, untouched, with the user's edits laid over
// them. The text is a list of segments, each either a run of source lines or a run of edited
// lines; a person edits little, so there are few segments, and nothing is copied per source line.
class EditableLines {
 public:
  // Edited lines are held in blocks shared by the segments (and undo steps) that show them.
  struct Segment {
    std::shared_ptr<const EditedBlock> edited;  // none: a run of source lines
    qsizetype first = 0;                        // in the source or in the edited block
    qsizetype count = 0;
  };
  // Lines [firstLine, firstLine + lineCount) are to become `segments`.
  struct Splice {
    qsizetype firstLine = 0;
    qsizetype lineCount = 0;
    std::vector<Segment> segments;
    qsizetype segmentLineCount() const;
  };

  EditableLines();
  void reset(std::shared_ptr<const LineSource> source);

  qsizetype lineCount() const { return lineStarts_.back(); }
  QString line(qsizetype index) const;
  qsizetype lineLength(qsizetype index) const { return line(index).size(); }
  TextPosition end() const { return {lineCount() - 1, lineLength(lineCount() - 1)}; }
  // Where the character just after `position` came from.
  CharacterOrigin originAt(TextPosition position) const;
  // The text between two positions, lines joined by '\n'.
  QString text(TextPosition from, TextPosition to) const;

  // Replaces the text between two positions by `text` ('\n' parting lines) whose characters
  // came from `origins`. Returns the splice that undoes it.
  Splice replace(TextPosition from, TextPosition to, const QString& text, const CharacterOrigins& origins);
  // Applies a splice; returns the one that undoes it.
  Splice apply(Splice splice);

  // Offsets in the whole text, a line break counting one character.
  qsizetype offsetOf(TextPosition position) const;
  TextPosition positionAt(qsizetype offset) const;
  qsizetype characterCount() const;

 private:
  struct Place {
    std::size_t segment;
    qsizetype index;  // the line inside the segment
  };
  Place placeOf(qsizetype line) const;
  EditedLine editedLine(qsizetype index) const;
  // Makes the segment at `line` start exactly there (splitting one) and returns its index.
  std::size_t splitAt(qsizetype line);
  void renumber();
  qsizetype segmentSpan(const Segment& segment) const;
  qsizetype offsetInSegment(const Segment& segment, qsizetype index) const;
  qsizetype spanStart(std::size_t segment) const;

  std::shared_ptr<const LineSource> source_;
  std::vector<Segment> segments_;
  std::vector<qsizetype> lineStarts_;  // first line of each segment, then the line count
  mutable SourceOffsets sourceOffsets_;
  mutable std::vector<qsizetype> spanStarts_;  // offset of each segment known so far
};

}  // namespace quorvane::ui
