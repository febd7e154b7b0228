#pragma once

#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <utility>
#include <vector>

class QPainter;

namespace quorvane::ui {

// One visual line of a `LineLayout`: a line of one of its pieces, with columns counted in the
// whole line and y measured from the whole line's top.
class VisualLine {
 public:
  VisualLine() = default;
  VisualLine(QTextLine line, int pieceStart, qreal pieceY, int firstNumber)
      : line_(line), pieceStart_(pieceStart), pieceY_(pieceY), firstNumber_(firstNumber) {}

  bool isValid() const { return line_.isValid(); }
  int lineNumber() const { return firstNumber_ + line_.lineNumber(); }
  int textStart() const { return pieceStart_ + line_.textStart(); }
  int textLength() const { return line_.textLength(); }
  qreal y() const { return pieceY_ + line_.y(); }
  qreal height() const { return line_.height(); }
  QRectF naturalTextRect() const { return line_.naturalTextRect().translated(0, pieceY_); }
  qreal cursorToX(int column) const { return line_.cursorToX(column - pieceStart_); }
  int xToCursor(qreal x) const { return pieceStart_ + line_.xToCursor(x); }

 private:
  QTextLine line_;
  int pieceStart_ = 0;
  qreal pieceY_ = 0;
  int firstNumber_ = 0;
};

// A logical line wrapped at a width. A line of up to `kPieceLength` characters is one piece,
// wrapped as a whole by the toolkit's layout. A longer one is cut into pieces of about that many
// characters, after a space where one lies near the cut and never inside a character, and each
// piece is wrapped on its own and only when something asks for one of its visual lines: until
// then its height is estimated from its length, so that a line of many megabytes costs what is
// on screen. Columns are the layout's: the text an input method composes counts in them.
class LineLayout {
 public:
  static constexpr int kPieceLength = 4096;

  // `available` is the width to wrap at; the preedit text shows at column `preeditAt`.
  LineLayout(QString text, const QFont& font, qreal available, int preeditAt, const QString& preedit);

  // The visual lines, counting the estimated ones of pieces not wrapped yet.
  int lineCount() const;
  VisualLine lineAt(int index) const;  // within [0, lineCount())
  // The visual line a column is on; the pieces beside its piece are wrapped too, so that the
  // visual lines just above and below it are counted exactly.
  VisualLine lineForTextPosition(int column) const;
  // Which edge of a visual line firstLineBelow compares with a height.
  enum class Edge { Top, Bottom };
  // The first visual line whose top lies at or below the height `y`, or whose bottom lies below it:
  // the first that starts at `y` or further down, or the one `y` is in, or the first below `y`
  // when it is in none; lineCount() where there is none. Only the visual lines of the piece at
  // that height and after it are looked at.
  int firstLineBelow(qreal y, Edge edge) const;
  qreal height() const;
  int nextCursorPosition(int column, QTextLayout::CursorMode mode = QTextLayout::SkipCharacters) const;
  int previousCursorPosition(int column, QTextLayout::CursorMode mode = QTextLayout::SkipCharacters) const;

  // Draws the pieces within `clip`; selections are in the line's columns.
  void draw(QPainter* painter, QPointF origin, const QList<QTextLayout::FormatRange>& selections,
            const QRectF& clip) const;
  void drawCursor(QPainter* painter, QPointF origin, int column) const;
  // Lets go of the wrapped pieces outside the heights [top, bottom) and away from a column; their
  // heights stay as measured.
  void keepOnly(qreal top, qreal bottom, int column) const;

 private:
  struct Piece {
    int textStart = 0;  // in the line's text
    int textLength = 0;
    int start = 0;  // in the layout's columns, past the preedit text of a piece before
    int length = 0;
    mutable std::unique_ptr<QTextLayout> layout;
    mutable int lines = 0;
    mutable qreal advance = 0;  // to the next piece's top
    mutable qreal bottom = 0;   // of its last visual line
    mutable bool measured = false;
  };

  int clampedSize() const;
  void cut();
  int cutAfter(int start) const;
  const QTextLayout& wrapped(std::size_t piece) const;
  std::size_t pieceOfColumn(int column) const;
  std::size_t pieceOfLine(int index) const;
  std::size_t pieceAtY(qreal y) const;
  void sumUp() const;
  VisualLine visualLine(std::size_t piece, int index) const;
  int pieceEnd(std::size_t piece) const { return pieces_[piece].start + pieces_[piece].length; }

  QString text_;
  QFont font_;
  qreal available_;
  int preeditAt_;
  QString preedit_;
  qreal estimatedLineHeight_;
  qreal estimatedCharacterWidth_;
  std::vector<Piece> pieces_;
  // Per piece, its first visual line and its top, summed afresh when a piece is measured.
  mutable std::vector<int> firstLines_;
  mutable std::vector<qreal> tops_;
  mutable bool summed_ = false;
};

}  // namespace quorvane::ui
