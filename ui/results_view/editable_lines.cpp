/*
 * Represents the text as a list of segments, each a range of consecutive lines either of the
 * source (`edited` is null) or of a block of edited lines. An edit comes down to apply(), which
 * cuts segments at the edges of a line range, swaps those in between and returns the splice that
 * reverses it. Lookups find a segment by line through lineStarts_ and by character offset through
 * spanStarts_, which is filled only as far as asked. Both tables are derived from segments_, so
 * renumber() has to follow a change to it before the next lookup.
 */
#include "ui/results_view/editable_lines.h"

#include <algorithm>
#include <iterator>

namespace quorvane::ui {

namespace {

// `text` between `before` and `after`, in at most one copy, however long the line: an edit of a
// line of megabytes copies it once, and text that replaces whole lines is not copied.
QString spliced(QStringView before, const QString& text, QStringView after) {
  if (before.isEmpty() && after.isEmpty()) return text;
  QString joined;
  joined.reserve(before.size() + text.size() + after.size());
  return joined.append(before).append(text).append(after);
}

}  // namespace

qsizetype EditableLines::Splice::segmentLineCount() const {
  qsizetype count = 0;
  for (const Segment& segment : segments) count += segment.count;
  return count;
}

EditableLines::EditableLines() { reset(std::make_shared<StringListSource>(QStringList())); }

void EditableLines::reset(std::shared_ptr<const LineSource> source) {
  source_ = std::move(source);
  // This is a bare pointer, so source_ has to keep the source alive while the offsets are in use.
  sourceOffsets_.reset(source_.get());
  segments_.clear();
  if (source_->lineCount() > 0) {
    segments_.push_back({nullptr, 0, source_->lineCount()});
  } else {
    // An empty text is one empty line.
    segments_.push_back({std::make_shared<EditedBlock>(QString(), CharacterOrigins()), 0, 1});
  }
  renumber();
}

void EditableLines::renumber() {
  // One entry more than there are segments, the last being the number of lines: segments of 40, 1
  // and 60 lines give 0, 40, 41, 101.
  lineStarts_.resize(segments_.size() + 1);
  qsizetype line = 0;
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    lineStarts_[i] = line;
    line += segments_[i].count;
  }
  lineStarts_.back() = line;
  // Offsets summed over the former segments no longer hold; only the first one, 0, does.
  spanStarts_.assign(1, 0);
}

EditableLines::Place EditableLines::placeOf(qsizetype line) const {
  const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end() - 1, line);
  const auto segment = static_cast<std::size_t>(std::distance(lineStarts_.begin(), after) - 1);
  return {segment, line - lineStarts_[segment]};
}

QString EditableLines::line(qsizetype index) const {
  const Place place = placeOf(index);
  const Segment& segment = segments_[place.segment];
  // A segment numbers its lines as its source or block does, not as the text does.
  const qsizetype at = segment.first + place.index;
  return segment.edited ? segment.edited->line(at) : source_->line(at);
}

EditedLine EditableLines::editedLine(qsizetype index) const {
  const Place place = placeOf(index);
  const Segment& segment = segments_[place.segment];
  const qsizetype at = segment.first + place.index;
  if (segment.edited) return segment.edited->editedLine(at);
  QString text = source_->line(at);
  // Read before the text is moved below, since the braces are evaluated from left to right.
  const qsizetype length = text.size();
  // The group is the line's number in the source, so origins stay the same when edits above shift
  // the line.
  return {std::move(text), CharacterOrigins::run({at, 0}, length)};
}

CharacterOrigin EditableLines::originAt(TextPosition position) const {
  const Place place = placeOf(position.line);
  const Segment& segment = segments_[place.segment];
  const qsizetype at = segment.first + place.index;
  if (segment.edited) return segment.edited->originAt(at, position.column);
  return {at, position.column};
}

// `from` must not lie after `to`.
QString EditableLines::text(TextPosition from, TextPosition to) const {
  if (from.line == to.line) return line(from.line).mid(from.column, to.column - from.column);
  QString text = line(from.line).mid(from.column);
  for (qsizetype index = from.line + 1; index < to.line; ++index) {
    text += u'\n';
    text += line(index);
  }
  text += u'\n';
  text += line(to.line).left(to.column);
  return text;
}

EditableLines::Splice EditableLines::replace(TextPosition from, TextPosition to, const QString& text,
                                             const CharacterOrigins& origins) {
  const EditedLine head = editedLine(from.line);
  const EditedLine tail = from.line == to.line ? head : editedLine(to.line);
  EditedLine joined{spliced(QStringView(head.text).left(from.column), text, QStringView(tail.text).mid(to.column)),
                    head.origins.mid(0, from.column)};
  joined.origins.append(origins);
  // The tail's origins match its characters only if `origins` has one entry for each character of
  // `text`, line breaks included.
  joined.origins.append(tail.origins.mid(to.column, tail.text.size() - to.column));
  auto block = text.contains(u'\n')
                   ? std::make_shared<const EditedBlock>(joined.text, joined.origins)
                   : std::make_shared<const EditedBlock>(joined.text, joined.origins, EditedBlock::OneLine());
  // Counted before the block is moved into the splice.
  const qsizetype count = block->lineCount();
  return apply({from.line, to.line - from.line + 1, {{std::move(block), 0, count}}});
}

std::size_t EditableLines::splitAt(qsizetype line) {
  if (line >= lineCount()) return segments_.size();
  const Place place = placeOf(line);
  if (place.index == 0) return place.segment;
  Segment& segment = segments_[place.segment];
  // Built before the count shrinks; `segment` must not be used after the insertion, which can move
  // the elements.
  const Segment rest{segment.edited, segment.first + place.index, segment.count - place.index};
  segment.count = place.index;
  segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(place.segment) + 1, rest);
  renumber();
  return place.segment + 1;
}

EditableLines::Splice EditableLines::apply(Splice splice) {
  const std::size_t first = splitAt(splice.firstLine);
  // This cut lies at or after the first one, so `first` stays right; the iterators are taken after
  // both, since a cut can invalidate them. With a lineCount of 0 the range is empty and the splice
  // only inserts.
  const std::size_t end = splitAt(splice.firstLine + splice.lineCount);
  // The undo has to take out the lines put in: when 2 lines replace 3, its lineCount is 2 and its
  // segments hold 3 lines.
  Splice undo{splice.firstLine, splice.segmentLineCount(), {}};
  const auto begin = segments_.begin() + static_cast<std::ptrdiff_t>(first);
  const auto stop = segments_.begin() + static_cast<std::ptrdiff_t>(end);
  undo.segments.assign(begin, stop);
  const auto at = segments_.erase(begin, stop);
  segments_.insert(at, splice.segments.begin(), splice.segments.end());
  renumber();
  return undo;
}

qsizetype EditableLines::segmentSpan(const Segment& segment) const {
  // Each line's break counts too: "ab" and "cde" span 3 + 4 = 7.
  if (segment.edited)
    return segment.edited->offset(segment.first + segment.count) - segment.edited->offset(segment.first);
  return sourceOffsets_.offsetOf(segment.first + segment.count) - sourceOffsets_.offsetOf(segment.first);
}

qsizetype EditableLines::offsetInSegment(const Segment& segment, qsizetype index) const {
  return segmentSpan({segment.edited, segment.first, index});
}

qsizetype EditableLines::spanStart(std::size_t segment) const {
  // Each entry builds on the one before it; asking for segments_.size() gives the span of the
  // whole text.
  while (spanStarts_.size() <= segment) {
    const std::size_t known = spanStarts_.size() - 1;
    spanStarts_.push_back(spanStarts_.back() + segmentSpan(segments_[known]));
  }
  return spanStarts_[segment];
}

qsizetype EditableLines::offsetOf(TextPosition position) const {
  const Place place = placeOf(position.line);
  return spanStart(place.segment) + offsetInSegment(segments_[place.segment], place.index) + position.column;
}

// Sums lengths only as far as the offset reaches; an offset past the end gives the end.
TextPosition EditableLines::positionAt(qsizetype offset) const {
  offset = std::max<qsizetype>(offset, 0);
  std::size_t segment = 0;
  while (segment + 1 < segments_.size() && spanStart(segment + 1) <= offset) ++segment;
  const Segment& found = segments_[segment];
  const qsizetype local = offset - spanStart(segment);
  qsizetype index = 0;
  qsizetype lineOffset = 0;
  if (found.edited) {
    const qsizetype base = found.edited->offset(found.first);
    index = found.edited->lineAt(base + local, found.first, found.first + found.count) - found.first;
    lineOffset = found.edited->offset(found.first + index) - base;
  } else {
    const qsizetype base = sourceOffsets_.offsetOf(found.first);
    const qsizetype sourceLine = sourceOffsets_.lineAt(base + local, found.first, found.first + found.count);
    index = sourceLine - found.first;
    lineOffset = sourceOffsets_.offsetOf(sourceLine) - base;
  }
  const qsizetype line = lineStarts_[segment] + index;
  return {line, std::min(local - lineOffset, lineLength(line))};
}

// The last line has no break after it, though its span counts one: "ab" and "cde" give 7 - 1 = 6.
qsizetype EditableLines::characterCount() const { return spanStart(segments_.size()) - 1; }

}  // namespace quorvane::ui
