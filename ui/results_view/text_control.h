#pragma once

#include <QObject>
#include <QPoint>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "ui/line_source.h"
#include "ui/results_view/edit_history.h"
#include "ui/results_view/editable_lines.h"
#include "ui/results_view/lines_layout.h"
#include "ui/results_view/primary_selection.h"
#include "ui/results_view/screen_reader_notices.h"
#include "ui/results_view/text_position.h"
#include "ui/results_view/text_viewport.h"

class QInputMethodEvent;
class QKeyEvent;

namespace quorvane::ui {

// An editable plain text with a caret, as a person and a screen reader work it, apart from any
// widget: the text and its undo history, the caret and the selection's other end, selecting by
// characters, or by words after a double click and by lines after a triple click, the column
// kept while moving up and down, paging, and every command a key, a click or a screen reader
// gives. It lays its lines out in a viewport and tells what changed; its notices for screen
// readers name `accessibleObject`.
class TextControl : public QObject {
  Q_OBJECT

 public:
  TextControl(QObject* accessibleObject, TextViewport& viewport);

  // Replaces the whole text with the source's lines: drops the edits and undo history, puts the
  // caret at the start and shows the first line. Cost independent of the number of lines; the
  // screen readers' notice of the new text, whose length costs a pass over them, is sent once the
  // window has painted it.
  void setSource(std::shared_ptr<const LineSource> source);

  const EditableLines& lines() const { return lines_; }
  const LinesLayout& layout() const { return layout_; }
  LinesLayout& layout() { return layout_; }
  // The text as the toolkit's edit gives it to others, a line separator typed with Shift+Return
  // as a line break.
  QString toPlainText() const { return plainTextOf(lines_.text({}, lines_.end())); }
  static QString plainTextOf(QString text);
  // The text being composed by an input method, shown at the caret.
  const Composition& composition() const { return composition_; }

  // The caret and the selection's other end (equal when nothing is selected).
  TextPosition textCursorPosition() const { return caret_; }
  TextPosition anchorPosition() const { return anchor_; }
  bool hasSelection() const { return caret_ != anchor_; }
  std::pair<TextPosition, TextPosition> selectionRange() const { return std::minmax(caret_, anchor_); }
  QString selectedText() const;
  // Moves the caret; with `select` the anchor stays, so that the text between them is selected.
  void setTextCursorPosition(TextPosition position, bool select = false);
  void setSelection(TextPosition anchor, TextPosition caret);
  void selectAll();

  // Replaces the text between two places as a paste would, as one step of undo.
  void replaceText(TextPosition from, TextPosition to, const QString& text);

  // The character, word, line on screen or logical line around a place, from its start to its
  // end, as a double-click or the Home and End keys find them.
  enum class TextUnit { Character, Word, VisualLine, Line };
  std::pair<TextPosition, TextPosition> unitAround(TextPosition position, TextUnit unit) const;
  // Scrolls as little as possible to bring a place on screen.
  void ensureVisible(TextPosition position) { layout_.ensureVisible(position); }

  bool canUndo() const { return history_.canUndo(); }
  bool canRedo() const { return history_.canRedo(); }

  // Where selected text goes for a middle click to paste; the system's primary selection unless
  // replaced.
  void setPrimarySelection(std::shared_ptr<PrimarySelection> selection) { primarySelection_ = std::move(selection); }
  // Where the notices of the caret, the selection and edits go for screen readers; the
  // platform's accessibility unless replaced.
  void setScreenReaderNotices(std::shared_ptr<ScreenReaderNotices> notices) { notices_ = std::move(notices); }

  // Keys: whether the control acts on a key, before any shortcut may take it; and acting on one,
  // true if it did.
  static bool takesKey(const QKeyEvent& event);
  bool keyPress(const QKeyEvent& event);
  void inputMethodEvent(const QInputMethodEvent& event);
  // The answer to an input method's question, or none; `argument` as the question may carry it:
  // the most characters wanted before or after the caret.
  QVariant inputMethodQuery(Qt::InputMethodQuery query, const QVariant& argument = {}) const;

  // The mouse, at points of the viewport. A press places the caret, or extends the selection
  // with `extend`, or selects the caret's line on a third click; true if it fell on the
  // selection instead, which it then leaves as it is.
  bool press(QPoint point, bool extend, bool thirdClick);
  // While the button is held after a press or a double click, the selection follows the pointer.
  bool selectingByMouse() const { return selectingByMouse_; }
  void extendSelectionTo(QPoint point);
  // The button let go, after a press that fell on the selection if `onSelection`.
  void release(QPoint point, bool onSelection);
  void doubleClick(QPoint point);
  // A middle click: pastes the primary selection where it points.
  void pastePrimarySelection(QPoint point);
  // Text dropped at a point goes in there as one step of undo, the caret after it; text moved
  // from the selection leaves the selection in the same step.
  void dropText(QPoint point, const QString& text, bool movesSelection);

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

 private:
  enum class Move { Anchor, Keep };

  void ensureCaretVisible() { layout_.ensureVisible(caret_); }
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
  bool moveByKey(const QKeyEvent& event);
  void moveCaret(TextPosition to, Move move, bool keepX = false);
  // Sets the selection without scrolling.
  void placeCaret(TextPosition anchor, TextPosition caret);

  // Edits.
  bool editByKey(const QKeyEvent& event);
  // Which end of the replaced text the caret stood at as the edit was made.
  enum class CaretSide { Start, End };
  void replaceRange(TextPosition from, TextPosition to, const QString& text, bool compound,
                    CaretSide side = CaretSide::End);
  void insertTyped(const QString& text);
  void insertPasted(const QString& text);
  void selectForInputMethod(int start, int length);
  void removeRange(TextPosition from, TextPosition to, bool compound, CaretSide side);
  void backspace();
  void deleteForward();
  void applyHistory(const TextChange& change, const std::function<void()>& apply);
  // What screen readers are told of the text between two places that an edit is about to remove.
  TextChangeNotice removalNotice(TextPosition from, TextPosition to) const;
  void textEdited(const TextChange& change, TextPosition oldCaret, TextPosition oldAnchor,
                  const TextChangeNotice& notice);

  // Input methods.
  int fromCaretLineStart(TextPosition position) const;
  QString textBeforeCaret(qsizetype wanted) const;
  QString textAfterCaret(qsizetype wanted) const;

  // Notices of the caret and the selection; those of a caret put at the start of a new text go
  // with the new text's notice.
  enum class CaretNotices { Send, WithNewText };
  void caretMoved(TextPosition oldCaret, TextPosition oldAnchor, CaretNotices notices = CaretNotices::Send);
  // Sends the notice of the new text, if one waits: before any other notice, and any edit.
  void sendNewTextNotice();
  bool event(QEvent* event) override;
  void updatePrimarySelection() const;

  // Selecting by mouse.
  void extendByLines(TextPosition at);
  void extendByWords(QPoint point);

  QObject* accessibleObject_;
  TextViewport& viewport_;
  EditableLines lines_;
  EditHistory history_;
  // Every character typed or pasted gets the next place in this sequence, as a text document
  // appends it to its buffer; undo groups typing that continues where the last one ended.
  qsizetype typedCount_ = 0;

  TextPosition caret_;
  TextPosition anchor_;
  std::optional<qreal> caretGoalX_;  // kept while moving up and down
  std::optional<qreal> pageCaretY_;  // where the caret stays on screen while paging
  Composition composition_;
  LinesLayout layout_{lines_, viewport_};

  std::shared_ptr<ScreenReaderNotices> notices_ = std::make_shared<ScreenReaderNotices>();
  // The notice of a new text not sent yet: the text shown before it, and whether the selection
  // went with it. Texts set before it is sent are told as one, the last replacing the first.
  struct NewTextNotice {
    TextChangeNotice change;
    bool selectionChanged = false;
  };
  std::optional<NewTextNotice> newTextNotice_;
  std::shared_ptr<PrimarySelection> primarySelection_ = std::make_shared<PrimarySelection>();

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
};

}  // namespace quorvane::ui
