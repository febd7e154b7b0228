// The control's edits, undo and redo, clipboard, keys and input methods.

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <algorithm>
#include <array>
#include <functional>
#include <limits>

#include "ui/results_view/text_control.h"

namespace quorvane::ui {

namespace {

// Where a text ends when inserted at `from`.
TextPosition endOfInsertion(TextPosition from, const QString& text) {
  const qsizetype lastBreak = text.lastIndexOf(u'\n');
  if (lastBreak < 0) return {from.line, from.column + text.size()};
  return {from.line + text.count(u'\n'), text.size() - lastBreak - 1};
}

// Pasted text may part its lines with "\r\n", '\r' or a paragraph separator. Text with none of
// them, however long, is kept as it is, uncopied.
QString withPlainLineBreaks(QString text) {
  if (!text.contains(u'\r') && !text.contains(QChar::ParagraphSeparator)) return text;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  text.replace(QChar::ParagraphSeparator, u'\n');
  return text;
}

// A key that types text: printable, and not a Ctrl (or Ctrl+Shift) shortcut.
bool typesText(const QKeyEvent& event) {
  const QString text = event.text();
  if (text.isEmpty()) return false;
  const QChar c = text.at(0);
  if (c.category() == QChar::Other_Format) return true;
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  if (modifiers == Qt::ControlModifier || modifiers == (Qt::ShiftModifier | Qt::ControlModifier)) return false;
  if (c.isPrint() || c.category() == QChar::Other_PrivateUse) return true;
  return c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate();
}

// Where a place stands after a change, as a cursor follows the text: a place inside the replaced
// text, or at its start, ends up after what replaced it.
TextPosition movedByChange(TextPosition position, const TextChange& change) {
  if (position < change.from) return position;
  if (position <= change.to) return change.end;
  if (position.line == change.to.line) {
    return {change.end.line, change.end.column + position.column - change.to.column};
  }
  return {position.line + change.end.line - change.to.line, position.column};
}

}  // namespace

// Edits.

QString TextControl::plainTextOf(QString text) {
  text.replace(QChar::LineSeparator, u'\n');
  return text;
}

void TextControl::replaceRange(TextPosition from, TextPosition to, const QString& text, bool compound, CaretSide side) {
  if (from == to && text.isEmpty()) return;
  sendNewTextNotice();
  const TextPosition oldCaret = caret_;
  const TextPosition oldAnchor = anchor_;
  const bool removes = from != to;
  TextChangeNotice notice;
  if (notices_->listening()) {
    notice = removalNotice(from, to);
    notice.insertedLength = text.size();
    notice.insertedStart = ScreenReaderNotices::startOf(text);
  }

  EditKind kind;
  kind.compound = compound;
  kind.start = from;
  if (text.isEmpty()) {
    // A line break removed on its own is a command of its own kind, which nothing joins.
    kind.command = from.line == to.line ? EditKind::Command::Removal : EditKind::Command::Other;
    kind.length = to.column - from.column;
    kind.firstOrigin = lines_.originAt(from);
  } else {
    kind.command = text.endsWith(u'\n') ? EditKind::Command::Other : EditKind::Command::Insertion;
    kind.firstOrigin = {CharacterOrigin::kTyped, typedCount_};
  }
  const CharacterOrigins origins = CharacterOrigins::run(kind.firstOrigin, text.size());
  if (!text.isEmpty()) typedCount_ += text.size();
  kind.nextOrigin = {CharacterOrigin::kTyped, typedCount_};
  const TextPosition end = endOfInsertion(from, text);
  kind.end = end;

  EditableLines::Splice undo = lines_.replace(from, to, text, origins);
  const TextChange change{from, to, end, end};
  history_.record(std::move(undo), change, removes ? to : from, kind);
  // Paging goes on from where the caret was on screen while the edit leaves the caret in place
  // in the text: a removal made from the caret forwards.
  const std::optional<qreal> pageCaretY = pageCaretY_;
  textEdited(change, oldCaret, oldAnchor, notice);
  pageCaretY_.reset();
  if (text.isEmpty() && side == CaretSide::Start) pageCaretY_ = pageCaretY;
}

// After an edit: the caret where the change puts it, the last clicked word and line moved with
// the text, the view, and the notices.
void TextControl::textEdited(const TextChange& change, TextPosition oldCaret, TextPosition oldAnchor,
                             const TextChangeNotice& notice) {
  caret_ = anchor_ = change.caret;
  caretGoalX_.reset();
  // The text being composed goes with the caret.
  layout_.showComposition(caret_, composition_);
  for (std::optional<ClickedRange>* clicked : {&clickedWord_, &clickedLine_}) {
    if (!*clicked) continue;
    ClickedRange& range = **clicked;
    range.start = movedByChange(range.start, change);
    range.end = movedByChange(range.end, change);
    if (range.start == range.end) clicked->reset();
  }
  layout_.dropLayouts();
  layout_.updateScrollBar();
  ensureCaretVisible();
  viewport_.repaintViewport();
  if (notices_->listening()) notices_->sendTextChange(accessibleObject_, notice);
  emit textChanged();
  caretMoved(oldCaret, oldAnchor);
}

void TextControl::replaceText(TextPosition from, TextPosition to, const QString& text) {
  const auto [start, end] = std::minmax(from, to);
  replaceRange(start, end, withPlainLineBreaks(text), true);
}

void TextControl::insertTyped(const QString& text) {
  const auto [from, to] = selectionRange();
  replaceRange(from, to, text, hasSelection());
}

// The column kept for moving up and down is forgotten even where there is nothing to remove.
void TextControl::removeRange(TextPosition from, TextPosition to, bool compound, CaretSide side) {
  caretGoalX_.reset();
  replaceRange(from, to, QString(), compound, side);
}

void TextControl::deleteSelection() {
  const auto [from, to] = selectionRange();
  removeRange(from, to, true, caret_ == from ? CaretSide::Start : CaretSide::End);
}

// Backspace takes the character before the caret, both halves of a surrogate pair at once.
void TextControl::backspace() {
  if (hasSelection()) return deleteSelection();
  TextPosition from = caret_;
  if (caret_.column > 0) {
    --from.column;
    const QString text = lines_.line(caret_.line);
    if (from.column > 0 && text.at(from.column).isLowSurrogate() && text.at(from.column - 1).isHighSurrogate()) {
      --from.column;
    }
  } else if (caret_.line > 0) {
    from = {caret_.line - 1, lines_.lineLength(caret_.line - 1)};
  }
  removeRange(from, caret_, false, CaretSide::End);
}

void TextControl::deleteForward() {
  if (hasSelection()) return deleteSelection();
  removeRange(caret_, nextCharacter(caret_), false, CaretSide::Start);
}

// With nothing to undo or redo, the caret is still brought on screen.
void TextControl::undo() {
  if (canUndo()) {
    applyHistory(history_.nextUndo(), [this] { history_.undo(lines_); });
  } else {
    ensureCaretVisible();
  }
}

void TextControl::redo() {
  if (canRedo()) {
    applyHistory(history_.nextRedo(), [this] { history_.redo(lines_); });
  } else {
    ensureCaretVisible();
  }
}

void TextControl::applyHistory(const TextChange& change, const std::function<void()>& apply) {
  const bool listening = notices_->listening();
  TextChangeNotice notice;
  if (listening) notice = removalNotice(change.from, change.to);
  apply();
  if (listening) {
    notice.insertedLength = lines_.offsetOf(change.end) - notice.position;
    notice.insertedStart = ScreenReaderNotices::startOf(lines_, change.from, change.end);
  }
  textEdited(change, caret_, anchor_, notice);
}

TextChangeNotice TextControl::removalNotice(TextPosition from, TextPosition to) const {
  TextChangeNotice notice;
  notice.position = lines_.offsetOf(from);
  notice.removedLength = lines_.offsetOf(to) - notice.position;
  notice.removedStart = ScreenReaderNotices::startOf(lines_, from, to);
  return notice;
}

// Clipboard.

void TextControl::copy() const {
  // Copied at once, since the text may change before it is pasted; the clipboard owns it.
  if (hasSelection()) QGuiApplication::clipboard()->setMimeData(new SelectedRange(selectedText()));
}

void TextControl::cut() {
  if (!hasSelection()) return;
  copy();
  deleteSelection();
}

void TextControl::paste() { insertPasted(QGuiApplication::clipboard()->text()); }

// Pasted text replaces the selection as one step of undo.
void TextControl::insertPasted(const QString& text) {
  if (text.isEmpty()) return;
  const auto [from, to] = selectionRange();
  replaceRange(from, to, withPlainLineBreaks(text), true);
}

// A move is one replacement of the text from the selection to the drop point, or from the drop
// point to the selection, which holds the text between them and the moved text in their new
// order. A drop on the selection itself leaves the text as it was.
void TextControl::dropText(QPoint point, const QString& text, bool movesSelection) {
  const TextPosition at = layout_.positionAtPoint(point);
  const QString dropped = withPlainLineBreaks(text);
  if (dropped.isEmpty()) return;
  if (!movesSelection || !hasSelection()) return replaceRange(at, at, dropped, true);
  const auto [from, to] = selectionRange();
  if (at > to) {
    replaceRange(from, at, lines_.text(to, at) + dropped, true);
  } else if (at < from) {
    const QString between = lines_.text(at, from);
    replaceRange(at, to, dropped + between, true);
    const TextPosition end = endOfInsertion(at, dropped);
    placeCaret(end, end);
  } else {
    replaceRange(from, to, dropped, true);
  }
}

// Keys.

// The keys the control acts on are its own: they are no shortcuts of the window while it has the
// focus. Text typed with Alt or the like is left to the window's mnemonics.
bool TextControl::takesKey(const QKeyEvent& key) {
  static constexpr std::array kEditingKeys{
      QKeySequence::Undo,
      QKeySequence::Redo,
      QKeySequence::Cut,
      QKeySequence::Copy,
      QKeySequence::Paste,
      QKeySequence::SelectAll,
      QKeySequence::Delete,
      QKeySequence::Backspace,
      QKeySequence::DeleteEndOfWord,
      QKeySequence::DeleteStartOfWord,
      QKeySequence::DeleteEndOfLine,
      QKeySequence::InsertParagraphSeparator,
      QKeySequence::InsertLineSeparator,
  };
  const bool edits = std::any_of(kEditingKeys.begin(), kEditingKeys.end(),
                                 [&key](QKeySequence::StandardKey standard) { return key.matches(standard); });
  const bool plainText = typesText(key) && !(key.modifiers() & (Qt::AltModifier | Qt::MetaModifier));
  return edits || plainText || isMovementKey(key);
}

// Backspace takes one character with or without Shift, as the platform's Backspace keys do.
bool TextControl::editByKey(const QKeyEvent& event) {
  if (event.matches(QKeySequence::Backspace) ||
      (event.key() == Qt::Key_Backspace && !(event.modifiers() & ~Qt::ShiftModifier))) {
    backspace();
  } else if (event.matches(QKeySequence::InsertParagraphSeparator)) {
    insertTyped(QStringLiteral("\n"));
  } else if (event.matches(QKeySequence::InsertLineSeparator)) {
    // Shift+Return breaks the line on screen but not the text's line: it is typed as any
    // character, and undone with what was typed around it.
    insertTyped(QString(QChar::LineSeparator));
  } else if (event.matches(QKeySequence::Undo)) {
    undo();
  } else if (event.matches(QKeySequence::Redo)) {
    redo();
  } else if (event.matches(QKeySequence::Cut)) {
    cut();
  } else if (event.matches(QKeySequence::Paste)) {
    paste();
  } else if (event.matches(QKeySequence::Delete)) {
    deleteForward();
  } else if (event.matches(QKeySequence::DeleteEndOfWord)) {
    if (hasSelection()) {
      deleteSelection();
    } else {
      removeRange(caret_, nextWord(caret_), true, CaretSide::End);
    }
  } else if (event.matches(QKeySequence::DeleteStartOfWord)) {
    if (hasSelection()) {
      deleteSelection();
    } else {
      removeRange(previousWord(caret_), caret_, true, CaretSide::Start);
    }
  } else if (event.matches(QKeySequence::DeleteEndOfLine)) {
    removeRange(caret_, {caret_.line, lines_.lineLength(caret_.line)}, true, CaretSide::End);
  } else if (typesText(event)) {
    insertTyped(event.text());
  } else {
    return false;
  }
  return true;
}

bool TextControl::keyPress(const QKeyEvent& event) {
  if (event.matches(QKeySequence::SelectAll)) {
    selectAll();
  } else if (event.matches(QKeySequence::Copy)) {
    copy();
  } else if (editByKey(event)) {
    // Even an edit key with nothing to do brings the caret on screen.
    ensureCaretVisible();
  } else {
    return moveByKey(event);
  }
  return true;
}

// Input methods: the text being composed shows at the caret; committed text goes in as typed.
// Composing over a selection takes the selection away at once, as a step of undo of its own; a
// commit over it takes it in the same step.

void TextControl::inputMethodEvent(const QInputMethodEvent& event) {
  const bool composesAnew = event.preeditString() != composition_.text;
  // The text being composed shows at the caret while the event edits, and then, as in the
  // toolkit's edit, at the caret the event leaves.
  composition_.text = event.preeditString();
  composition_.cursor = clampedInt(composition_.text.size());
  composition_.caretHidden = false;
  for (const QInputMethodEvent::Attribute& attribute : event.attributes()) {
    if (attribute.type != QInputMethodEvent::Cursor) continue;
    composition_.cursor = std::clamp(attribute.start, 0, clampedInt(composition_.text.size()));
    composition_.caretHidden = attribute.length == 0;
  }
  const bool compositionChanged = layout_.showComposition(caret_, composition_);
  if (!event.commitString().isEmpty() || event.replacementLength() > 0) {
    // A commit does not join the typing before it; what is typed after it joins it.
    ++typedCount_;
    auto [from, to] = selectionRange();
    if (!hasSelection() && event.replacementLength() > 0) {
      const qsizetype length = lines_.lineLength(caret_.line);
      from.column = std::clamp<qsizetype>(caret_.column + event.replacementStart(), 0, length);
      to.column = std::clamp<qsizetype>(from.column + event.replacementLength(), 0, length);
    }
    replaceRange(from, to, event.commitString(), from != to);
  } else if (composesAnew && hasSelection()) {
    deleteSelection();
  }
  for (const QInputMethodEvent::Attribute& attribute : event.attributes()) {
    if (attribute.type == QInputMethodEvent::Selection) selectForInputMethod(attribute.start, attribute.length);
  }
  if (layout_.showComposition(caret_, composition_) || compositionChanged) {
    layout_.updateScrollBar();
    ensureCaretVisible();
    viewport_.repaintViewport();
  }
}

// An input method selects `length` characters (before the first when negative) from `start`,
// both counted from the start of the caret's line and reaching into other lines as the toolkit's
// edit has them. As there, a place beyond the text is passed over: the first beyond it leaves the
// anchor where it was, the second beyond it leaves the caret at the first with nothing selected.
void TextControl::selectForInputMethod(int start, int length) {
  const qsizetype count = lines_.characterCount();
  const qsizetype first = lines_.offsetOf({caret_.line, 0}) + start;
  const qsizetype last = first + length;
  TextPosition anchor = anchor_;
  TextPosition caret = caret_;
  if (first >= 0 && first <= count) anchor = caret = lines_.positionAt(first);
  if (last >= 0 && last <= count) caret = lines_.positionAt(last);
  setSelection(anchor, caret);
}

// How far a place lies from the start of the caret's line, before it or after it.
int TextControl::fromCaretLineStart(TextPosition position) const {
  if (position.line == caret_.line) return clampedInt(position.column);
  const qsizetype distance = lines_.offsetOf(position) - lines_.offsetOf({caret_.line, 0});
  return static_cast<int>(
      std::clamp<qsizetype>(distance, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The caret's line and the lines before it, whole, until they hold `wanted` characters.
QString TextControl::textBeforeCaret(qsizetype wanted) const {
  qsizetype first = caret_.line;
  for (qsizetype length = caret_.column; length < wanted && first > 0;) length += lines_.lineLength(--first) + 1;
  return lines_.text({first, 0}, caret_);
}

// The caret's line and the lines after it, whole, until they hold `wanted` characters.
QString TextControl::textAfterCaret(qsizetype wanted) const {
  qsizetype last = caret_.line;
  for (qsizetype length = lines_.lineLength(last) - caret_.column; length < wanted && last + 1 < lines_.lineCount();) {
    length += lines_.lineLength(++last) + 1;
  }
  return lines_.text(caret_, {last, lines_.lineLength(last)});
}

// As the toolkit's edit answers: places within the caret's line, counted from its start (the
// anchor on another line too), the selection with its line breaks as paragraph separators.
QVariant TextControl::inputMethodQuery(Qt::InputMethodQuery query, const QVariant& argument) const {
  constexpr qsizetype kTextAroundCaret = 1024;  // characters before or after the caret, unless asked otherwise
  const qsizetype wanted = argument.typeId() == QMetaType::Int ? argument.toInt() : kTextAroundCaret;
  switch (query) {
    case Qt::ImEnabled:
      return true;
    case Qt::ImReadOnly:
      return false;
    case Qt::ImCursorRectangle:
      return layout_.caretRectAt(caret_);
    case Qt::ImAnchorRectangle:
      return layout_.caretRectAt(anchor_);
    case Qt::ImFont:
      return viewport_.textFont();
    case Qt::ImCursorPosition: {
      // Asked with a point, the place nearest it.
      if (argument.typeId() != QMetaType::QPointF && argument.typeId() != QMetaType::QPoint) {
        return clampedInt(caret_.column);
      }
      return fromCaretLineStart(layout_.positionAtPoint(argument.toPointF().toPoint()));
    }
    case Qt::ImAnchorPosition:
      return fromCaretLineStart(anchor_);
    case Qt::ImAbsolutePosition:
      return clampedInt(lines_.offsetOf(caret_));
    case Qt::ImSurroundingText:
      return lines_.line(caret_.line);
    case Qt::ImTextBeforeCursor:
      return textBeforeCaret(wanted);
    case Qt::ImTextAfterCursor:
      return textAfterCaret(wanted);
    case Qt::ImCurrentSelection:
      return selectedText().replace(u'\n', QChar::ParagraphSeparator);
    case Qt::ImHints:
      return int(Qt::ImhMultiLine);
    default:
      return {};
  }
}

}  // namespace quorvane::ui
