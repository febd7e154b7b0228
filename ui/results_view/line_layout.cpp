#include "ui/results_view/line_layout.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane::ui {

namespace {

// How far before a cut a space is looked for, and how much text around it is read to find the
// nearest place between two characters.
constexpr int kSpaceReach = 64;
constexpr int kCharacterReach = 64;

// Whether two characters are surely separate ones without asking for the text's boundaries: none
// of the two a mark, a joiner or half of a surrogate pair, and not a carriage return and line feed.
bool plainlyApart(QChar before, QChar after) {
  constexpr char16_t kFirstMark = 0x300;
  return before.unicode() < kFirstMark && after.unicode() < kFirstMark && !(before == u'\r' && after == u'\n');
}

}  // namespace

LineLayout::LineLayout(QString text, const QFont& font, qreal available, int preeditAt, const QString& preedit)
    : text_(std::move(text)),
      font_(font),
      available_(available),
      preeditAt_(preeditAt),
      preedit_(preedit),
      estimatedLineHeight_(QFontMetricsF(font).height()),
      estimatedCharacterWidth_(QFontMetricsF(font).averageCharWidth()) {
  cut();
}

// A cut after the last space near the piece's full length or, with none there, at the nearest
// place between two characters before it.
int LineLayout::cutAfter(int start) const {
  const int target = start + kPieceLength;
  for (int at = target - 1; at >= target - kSpaceReach; --at) {
    if (text_.at(at).isSpace()) return at + 1;
  }
  if (plainlyApart(text_.at(target - 1), text_.at(target))) return target;
  const int from = target - kCharacterReach;
  const int to = std::min<int>(clampedSize(), target + kCharacterReach);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text_.constData() + from, to - from);
  finder.setPosition(target - from);
  if (finder.isAtBoundary()) return target;
  const qsizetype before = finder.toPreviousBoundary();
  if (before > 0) return from + static_cast<int>(before);
  return text_.at(target).isLowSurrogate() ? target - 1 : target;
}

void LineLayout::cut() {
  const int size = clampedSize();
  for (int start = 0; start < size || pieces_.empty();) {
    const int end = size - start <= kPieceLength ? size : cutAfter(start);
    Piece& piece = pieces_.emplace_back();
    piece.textStart = start;
    piece.textLength = end - start;
    start = end;
  }
  // The preedit text belongs to the piece its column starts, or to the last one at the line's end.
  std::size_t preeditPiece = pieces_.size();
  if (!preedit_.isEmpty()) {
    preeditPiece = pieces_.size() - 1;
    while (preeditPiece > 0 && pieces_[preeditPiece].textStart > preeditAt_) --preeditPiece;
  }
  const int preeditLength = static_cast<int>(preedit_.size());
  for (std::size_t index = 0; index < pieces_.size(); ++index) {
    Piece& piece = pieces_[index];
    piece.start = piece.textStart + (index > preeditPiece && preeditPiece < pieces_.size() ? preeditLength : 0);
    piece.length = piece.textLength + (index == preeditPiece ? preeditLength : 0);
    const qreal width = piece.length * estimatedCharacterWidth_;
    piece.lines = std::max(1, static_cast<int>(std::ceil(width / std::max<qreal>(available_, 1))));
    piece.advance = piece.bottom = piece.lines * estimatedLineHeight_;
  }
}

int LineLayout::clampedSize() const {
  return static_cast<int>(std::min<qsizetype>(text_.size(), std::numeric_limits<int>::max() - kPieceLength));
}

const QTextLayout& LineLayout::wrapped(std::size_t index) const {
  const Piece& piece = pieces_[index];
  if (piece.layout) return *piece.layout;
  piece.layout = std::make_unique<QTextLayout>(text_.mid(piece.textStart, piece.textLength), font_);
  QTextLayout& layout = *piece.layout;
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.setCacheEnabled(true);
  if (piece.length != piece.textLength) layout.setPreeditArea(preeditAt_ - piece.textStart, preedit_);
  layout.beginLayout();
  qreal y = 0;
  for (QTextLine visual = layout.createLine(); visual.isValid(); visual = layout.createLine()) {
    visual.setLeadingIncluded(true);
    visual.setLineWidth(available_);
    visual.setPosition({0, y});
    y += visual.height();
    if (visual.leading() < 0) y += std::ceil(visual.leading());
  }
  layout.endLayout();
  const QTextLine last = layout.lineAt(layout.lineCount() - 1);
  if (!piece.measured) {
    piece.measured = true;
    piece.lines = layout.lineCount();
    piece.advance = y;
    piece.bottom = last.y() + last.height();
    summed_ = false;
  }
  return layout;
}

void LineLayout::sumUp() const {
  if (summed_) return;
  firstLines_.resize(pieces_.size());
  tops_.resize(pieces_.size());
  int lines = 0;
  qreal top = 0;
  for (std::size_t index = 0; index < pieces_.size(); ++index) {
    firstLines_[index] = lines;
    tops_[index] = top;
    lines += pieces_[index].lines;
    top += pieces_[index].advance;
  }
  summed_ = true;
}

std::size_t LineLayout::pieceOfColumn(int column) const {
  const auto after = std::upper_bound(pieces_.begin(), pieces_.end(), column,
                                      [](int at, const Piece& piece) { return at < piece.start; });
  return after == pieces_.begin() ? 0 : static_cast<std::size_t>(after - pieces_.begin()) - 1;
}

std::size_t LineLayout::pieceOfLine(int index) const {
  sumUp();
  const auto after = std::upper_bound(firstLines_.begin(), firstLines_.end(), index);
  return after == firstLines_.begin() ? 0 : static_cast<std::size_t>(after - firstLines_.begin()) - 1;
}

std::size_t LineLayout::pieceAtY(qreal y) const {
  sumUp();
  const auto after = std::upper_bound(tops_.begin(), tops_.end(), y);
  return after == tops_.begin() ? 0 : static_cast<std::size_t>(after - tops_.begin()) - 1;
}

VisualLine LineLayout::visualLine(std::size_t piece, int index) const {
  const QTextLine line = wrapped(piece).lineAt(index);
  sumUp();
  return {line, pieces_[piece].start, tops_[piece], firstLines_[piece]};
}

// The last piece is always measured, so that the last visual line is where the count says.
int LineLayout::lineCount() const {
  wrapped(pieces_.size() - 1);
  sumUp();
  return firstLines_.back() + pieces_.back().lines;
}

qreal LineLayout::height() const {
  wrapped(pieces_.size() - 1);
  sumUp();
  return tops_.back() + pieces_.back().bottom;
}

// Measuring a piece changes the count of its visual lines, so the piece an index falls in is
// looked for again until it is a measured one. An index counted before a piece was measured may
// lie past the end: it stands for the last visual line.
VisualLine LineLayout::lineAt(int index) const {
  index = std::clamp(index, 0, lineCount() - 1);
  std::size_t piece = pieceOfLine(index);
  for (;;) {
    wrapped(piece);
    const std::size_t now = pieceOfLine(index);
    if (now == piece) break;
    piece = now;
  }
  return visualLine(piece, std::min(index - firstLines_[piece], pieces_[piece].lines - 1));
}

VisualLine LineLayout::lineForTextPosition(int column) const {
  const std::size_t piece = pieceOfColumn(column);
  if (piece > 0) wrapped(piece - 1);
  if (piece + 1 < pieces_.size()) wrapped(piece + 1);
  const QTextLine line = wrapped(piece).lineForTextPosition(column - pieces_[piece].start);
  if (!line.isValid()) return {};
  return visualLine(piece, line.lineNumber());
}

int LineLayout::firstLineBelow(qreal y, Edge edge) const {
  int index = firstLines_[pieceAtY(y)];
  for (; index < lineCount(); ++index) {
    const QRectF rect = lineAt(index).naturalTextRect();
    if (edge == Edge::Top ? rect.top() >= y : rect.bottom() > y) break;
  }
  return index;
}

int LineLayout::nextCursorPosition(int column, QTextLayout::CursorMode mode) const {
  const std::size_t piece = pieceOfColumn(column);
  const int start = pieces_[piece].start;
  return start + wrapped(piece).nextCursorPosition(column - start, mode);
}

int LineLayout::previousCursorPosition(int column, QTextLayout::CursorMode mode) const {
  std::size_t piece = pieceOfColumn(column);
  if (piece > 0 && column == pieces_[piece].start) --piece;
  const int start = pieces_[piece].start;
  return start + wrapped(piece).previousCursorPosition(column - start, mode);
}

void LineLayout::draw(QPainter* painter, QPointF origin, const QList<QTextLayout::FormatRange>& selections,
                      const QRectF& clip) const {
  for (std::size_t piece = pieceAtY(clip.top() - origin.y()); piece < pieces_.size(); ++piece) {
    const QTextLayout& layout = wrapped(piece);
    sumUp();
    const QPointF at = origin + QPointF(0, tops_[piece]);
    if (at.y() >= clip.bottom()) break;
    const int start = pieces_[piece].start;
    // The last piece keeps what lies past its end: a selected line break.
    const int end = piece + 1 == pieces_.size() ? std::numeric_limits<int>::max() : pieceEnd(piece);
    QList<QTextLayout::FormatRange> own;
    for (const QTextLayout::FormatRange& range : selections) {
      const int from = std::max(range.start, start);
      const int to = static_cast<int>(std::min<qint64>(qint64(range.start) + range.length, end));
      if (to > from) own.push_back({from - start, to - from, range.format});
    }
    layout.draw(painter, at, own, clip);
  }
}

void LineLayout::drawCursor(QPainter* painter, QPointF origin, int column) const {
  const std::size_t piece = pieceOfColumn(column);
  const QTextLayout& layout = wrapped(piece);
  sumUp();
  layout.drawCursor(painter, origin + QPointF(0, tops_[piece]), column - pieces_[piece].start);
}

void LineLayout::keepOnly(qreal top, qreal bottom, int column) const {
  if (pieces_.size() == 1) return;
  sumUp();
  const std::size_t kept = pieceOfColumn(column);
  for (std::size_t piece = 0; piece < pieces_.size(); ++piece) {
    const bool onScreen = tops_[piece] < bottom && tops_[piece] + pieces_[piece].advance > top;
    const bool nearColumn = column >= 0 && piece + 1 >= kept && piece <= kept + 1;
    if (!onScreen && !nearColumn) pieces_[piece].layout.reset();
  }
}

}  // namespace quorvane::ui
