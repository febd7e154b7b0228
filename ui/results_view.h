#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPoint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "ui/edit_history.h"
#include "ui/editable_lines.h"
#include "ui/line_source.h"
#include "ui/primary_selection.h"
#include "ui/screen_reader_notices.h"
#include "ui/text_position.h"

class QMenu;
class QTextLayout;
class QTextLine;

namespace quorvane::ui {

// An editable multi-line plain text whose cost follows what is on screen, not the number of its
// lines: it reads its lines from a LineSource as it lays them out and keeps the user's edits
// over them. Long lines wrap at the area's width, at word boundaries or, for a word wider than
// the area, anywhere. The vertical scroll bar counts logical lines. To a person and to a screen
// reader it behaves as a plain text edit does: caret, selection, editing with undo, clipboard,
// context menu; Tab leaves it and Shift+Tab goes back.
class ResultsView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit ResultsView(QWidget* parent = nullptr);
  ~ResultsView() override;

  // Replaces the whole text with the source's lines: drops the user's edits and undo history,
  // puts the caret at the start, shows the first line, repaints once. Cost independent of
  // lineCount().
  void setSource(std::shared_ptr<const LineSource> source);
  // A source holding these lines (split at '\n').
  void setPlainText(const QString& text);

  qsizetype lineCount() const { return lines_.lineCount(); }
  QString lineText(qsizetype index) const { return lines_.line(index); }
  QString toPlainText() const;
  TextPosition endPosition() const { return lines_.end(); }

  // The caret and the selection's other end (equal when nothing is selected).
  TextPosition textCursorPosition() const { return caret_; }
  TextPosition anchorPosition() const { return anchor_; }
  bool hasSelection() const { return caret_ != anchor_; }
  QString selectedText() const;
  // Moves the caret; with `select` the anchor stays, so that the text between them is selected.
  void setTextCursorPosition(TextPosition position, bool select = false);
  void setSelection(TextPosition anchor, TextPosition caret);
  void selectAll();

  // The whole text's characters, a line break counting one, and the place at an offset.
  qsizetype characterCount() const { return lines_.characterCount(); }
  qsizetype offsetOf(TextPosition position) const { return lines_.offsetOf(position); }
  TextPosition positionAt(qsizetype offset) const { return lines_.positionAt(offset); }
  QString text(TextPosition from, TextPosition to) const { return lines_.text(from, to); }
  // Replaces the text between two places as a paste would, as one step of undo.
  void replaceText(TextPosition from, TextPosition to, const QString& text);

  // The caret's rectangle and that of the character after a position, in viewport coordinates;
  // empty when that place lies more than a few screens away.
  QRect cursorRect() const;
  QRect characterRect(TextPosition position) const;
  // The character, word, line on screen or logical line around a place, from its start to its
  // end, as a double-click or the Home and End keys find them.
  enum class TextUnit { Character, Word, VisualLine, Line };
  std::pair<TextPosition, TextPosition> unitAround(TextPosition position, TextUnit unit) const;
  // The place nearest a point of the viewport.
  TextPosition positionAtPoint(QPoint point) const;
  // Scrolls as little as possible to bring a place on screen.
  void ensureVisible(TextPosition position);

  bool canUndo() const { return history_.canUndo(); }
  bool canRedo() const { return history_.canRedo(); }

  QMenu* createStandardContextMenu();

  // Where selected text goes for a middle click to paste; the system's primary selection unless
  // replaced.
  void setPrimarySelection(std::shared_ptr<PrimarySelection> selection) { primarySelection_ = std::move(selection); }

  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

  // Where the notices of the caret, the selection and edits go for screen readers; the
  // platform's accessibility unless replaced.
  void setScreenReaderNotices(std::shared_ptr<ScreenReaderNotices> notices) { notices_ = std::move(notices); }

 public slots:
  void undo();
  void redo();
  void cut();
  void copy() const;
  void paste();
  void deleteSelection();

 signals:
  void cursorPositionChanged();
  void selectionChanged();
  void textChanged();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // The first visual line on screen: a logical line and one of its wrapped lines.
  struct Top {
    qsizetype line = 0;
    int visualLine = 0;
    auto operator<=>(const Top&) const = default;
  };
  enum class Move { Anchor, Keep };

  // Layouts of the lines on screen (and the caret's), made on demand at the viewport's width.
  QTextLayout& layoutOf(qsizetype line) const;
  void dropLayouts() const;
  qreal lineHeight(qsizetype line) const;
  qreal margin() const;
  // The viewport y of a line's top, if it starts within a few screens' height of the top line.
  std::optional<qreal> lineTop(qsizetype line) const;
  qreal offsetInLine(Top top) const;
  qreal verticalOffset() const;
  QTextLine visualLineOf(TextPosition position) const;
  qreal caretX(TextPosition position) const;

  void updateScrollBar();
  int barValueOf(Top top) const;
  void setTop(Top top);
  void scrollTo(Top top);
  void ensureCaretVisible() { ensureVisible(caret_); }
  void pageUpDown(bool down, Move move);

  // Caret movement: the place a key's movement leads to from `from`.
  TextPosition nextCharacter(TextPosition from) const;
  TextPosition previousCharacter(TextPosition from) const;
  TextPosition nextWord(TextPosition from) const;
  TextPosition previousWord(TextPosition from) const;
  TextPosition startOfWord(TextPosition at) const;
  TextPosition endOfWord(TextPosition at) const;
  std::optional<TextPosition> visualLineUpDown(TextPosition from, bool down) const;
  TextPosition startOfVisualLine(TextPosition at) const;
  TextPosition endOfVisualLine(TextPosition at) const;
  static bool isMovementKey(const QKeyEvent& event);
  bool moveByKey(QKeyEvent* event);
  void moveCaret(TextPosition to, Move move, bool keepX = false);
  // Sets the selection without scrolling.
  void placeCaret(TextPosition anchor, TextPosition caret);

  // Edits.
  bool editByKey(QKeyEvent* event);
  // Which end of the replaced text the caret stood at as the edit was made.
  enum class CaretSide { Start, End };
  void replaceRange(TextPosition from, TextPosition to, const QString& text, bool compound,
                    CaretSide side = CaretSide::End);
  void insertTyped(const QString& text);
  void insertPasted(const QString& text);
  void removeRange(TextPosition from, TextPosition to, bool compound, CaretSide side);
  void backspace();
  void deleteForward();
  void applyHistory(const TextChange& change, const std::function<void()>& apply);
  void textEdited(const TextChange& change, TextPosition oldCaret, TextPosition oldAnchor, qsizetype fromOffset,
                  const QString& removed, const QString& inserted);

  // Caret, selection and their notices.
  void caretMoved(TextPosition oldCaret, TextPosition oldAnchor);
  void restartBlinking();
  void updatePrimarySelection() const;
  std::pair<TextPosition, TextPosition> selectionRange() const;

  QPointF contentPoint(QPoint point) const;
  void startDrag();
  void extendSelectionTo(QPoint point);
  void autoScroll();
  void extendByLines(TextPosition at);
  void extendByWords(QPoint point);

  EditableLines lines_;
  EditHistory history_;
  // Every character typed or pasted gets the next place in this sequence, as a text document
  // appends it to its buffer; undo groups typing that continues where the last one ended.
  qsizetype typedCount_ = 0;

  TextPosition caret_;
  TextPosition anchor_;
  std::optional<qreal> caretGoalX_;  // kept while moving up and down
  Top top_;
  Top maxTop_;             // the top at the scroll bar's end
  qreal topFraction_ = 0;  // what scrolling left over whole pixels
  mutable std::map<qsizetype, std::unique_ptr<QTextLayout>> layouts_;
  mutable int layoutWidth_ = -1;
  QString preedit_;

  std::shared_ptr<ScreenReaderNotices> notices_ = std::make_shared<ScreenReaderNotices>();
  std::shared_ptr<PrimarySelection> primarySelection_ = std::make_shared<PrimarySelection>();
  QBasicTimer blinkTimer_;
  bool caretShown_ = true;
  std::optional<qreal> pageCaretY_;  // where the caret stays on screen while paging

  bool selectingByMouse_ = false;
  // What the last double and triple clicks selected: a word, a line with its line break.
  // Shift-clicks and drags extend the selection by lines, or else by words, until a plain click;
  // within what was clicked they select it again, with the caret's column kept for moving up
  // and down as it was when it was clicked.
  struct ClickedRange {
    TextPosition start;
    TextPosition end;
    qreal caretX;
  };
  std::optional<ClickedRange> clickedWord_;
  std::optional<ClickedRange> clickedLine_;
  bool mightStartDrag_ = false;
  QPoint dragStart_;
  QBasicTimer tripleClickTimer_;
  QBasicTimer autoScrollTimer_;
  QPoint dragPoint_;  // where the pointer was last seen while selecting by mouse
  QPointF tripleClickPoint_;
};

}  // namespace quorvane::ui
