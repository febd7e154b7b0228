// The results view's keys, mouse, input methods, clipboard, context menu and edits.

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QStyleHints>
#include <QTextLayout>
#include <functional>
#include <limits>

#include "ui/ResultsView.h"

namespace quorvane::ui {

namespace {

int clampedInt(qsizetype value) {
  return static_cast<int>(std::clamp<qsizetype>(value, 0, std::numeric_limits<int>::max()));
}

// Where a text ends when inserted at `from`.
TextPosition endOfInsertion(TextPosition from, const QString& text) {
  const qsizetype lastBreak = text.lastIndexOf(u'\n');
  if (lastBreak < 0) return {from.line, from.column + text.size()};
  return {from.line + text.count(u'\n'), text.size() - lastBreak - 1};
}

// Pasted text may part its lines with "\r\n", '\r' or a paragraph separator.
QString withPlainLineBreaks(QString text) {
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

void ResultsView::replaceRange(TextPosition from, TextPosition to, const QString& text, bool compound, CaretSide side) {
  if (from == to && text.isEmpty()) return;
  const TextPosition oldCaret = caret_;
  const TextPosition oldAnchor = anchor_;
  const bool removes = from != to;
  const qsizetype fromOffset = QAccessible::isActive() ? lines_.offsetOf(from) : 0;
  const QString removed = QAccessible::isActive() ? lines_.text(from, to) : QString();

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
  textEdited(change, oldCaret, oldAnchor, fromOffset, removed, text);
  pageCaretY_.reset();
  if (text.isEmpty() && side == CaretSide::Start) pageCaretY_ = pageCaretY;
}

// After an edit: the caret where the change puts it, the view, the clicked unit moved with the
// text, and the notices.
void ResultsView::textEdited(const TextChange& change, TextPosition oldCaret, TextPosition oldAnchor,
                             qsizetype fromOffset, const QString& removed, const QString& inserted) {
  caret_ = anchor_ = change.caret;
  caretGoalX_.reset();
  for (std::optional<TextRange>* clicked : {&clickedWord_, &clickedLine_}) {
    if (!*clicked) continue;
    auto& [start, end] = **clicked;
    start = movedByChange(start, change);
    end = movedByChange(end, change);
    if (start == end) clicked->reset();
  }
  dropLayouts();
  updateScrollBar();
  ensureCaretVisible();
  viewport()->update();
  if (QAccessible::isActive()) {
    const int at = clampedInt(fromOffset);
    if (removed.isEmpty()) {
      QAccessibleTextInsertEvent event(this, at, inserted);
      QAccessible::updateAccessibility(&event);
    } else if (inserted.isEmpty()) {
      QAccessibleTextRemoveEvent event(this, at, removed);
      QAccessible::updateAccessibility(&event);
    } else {
      QAccessibleTextUpdateEvent event(this, at, removed, inserted);
      QAccessible::updateAccessibility(&event);
    }
  }
  emit textChanged();
  caretMoved(oldCaret, oldAnchor);
}

void ResultsView::replaceText(TextPosition from, TextPosition to, const QString& text) {
  const auto [start, end] = std::minmax(from, to);
  replaceRange(start, end, withPlainLineBreaks(text), true);
}

void ResultsView::insertTyped(const QString& text) {
  const auto [from, to] = selectionRange();
  replaceRange(from, to, text, hasSelection());
}

void ResultsView::removeRange(TextPosition from, TextPosition to, bool compound, CaretSide side) {
  replaceRange(from, to, QString(), compound, side);
}

void ResultsView::deleteSelection() {
  const auto [from, to] = selectionRange();
  removeRange(from, to, true, caret_ == from ? CaretSide::Start : CaretSide::End);
}

// Backspace takes the character before the caret, both halves of a surrogate pair at once.
void ResultsView::backspace() {
  if (hasSelection()) return deleteSelection();
  if (caret_ == TextPosition{}) return;
  TextPosition from{caret_.line, caret_.column - 1};
  if (caret_.column == 0) {
    from = {caret_.line - 1, lines_.lineLength(caret_.line - 1)};
  } else if (from.column > 0) {
    const QString text = lines_.line(caret_.line);
    if (text.at(from.column).isLowSurrogate() && text.at(from.column - 1).isHighSurrogate()) --from.column;
  }
  removeRange(from, caret_, false, CaretSide::End);
}

void ResultsView::deleteForward() {
  if (hasSelection()) return deleteSelection();
  removeRange(caret_, nextCharacter(caret_), false, CaretSide::Start);
}

// With nothing to undo or redo, the caret is still brought on screen.
void ResultsView::undo() {
  if (canUndo()) {
    applyHistory(history_.nextUndo(), [this] { history_.undo(lines_); });
  } else {
    ensureCaretVisible();
  }
}

void ResultsView::redo() {
  if (canRedo()) {
    applyHistory(history_.nextRedo(), [this] { history_.redo(lines_); });
  } else {
    ensureCaretVisible();
  }
}

void ResultsView::applyHistory(const TextChange& change, const std::function<void()>& apply) {
  const bool accessible = QAccessible::isActive();
  const qsizetype fromOffset = accessible ? lines_.offsetOf(change.from) : 0;
  const QString removed = accessible ? lines_.text(change.from, change.to) : QString();
  apply();
  const QString inserted = accessible ? lines_.text(change.from, change.end) : QString();
  textEdited(change, caret_, anchor_, fromOffset, removed, inserted);
}

// Clipboard.

void ResultsView::copy() const {
  if (hasSelection()) QGuiApplication::clipboard()->setText(selectedText());
}

void ResultsView::cut() {
  if (!hasSelection()) return;
  copy();
  deleteSelection();
}

void ResultsView::paste() {
  const QString text = QGuiApplication::clipboard()->text();
  if (text.isEmpty()) return;
  const auto [from, to] = selectionRange();
  replaceRange(from, to, withPlainLineBreaks(text), true);
}

void ResultsView::updatePrimarySelection() const {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (hasSelection() && clipboard->supportsSelection()) clipboard->setText(selectedText(), QClipboard::Selection);
}

// Keys.

bool ResultsView::editByKey(QKeyEvent* event) {
  if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier)) {
    backspace();
  } else if (event->matches(QKeySequence::InsertParagraphSeparator) ||
             event->matches(QKeySequence::InsertLineSeparator)) {
    insertTyped(QStringLiteral("\n"));
  } else if (event->matches(QKeySequence::Undo)) {
    undo();
  } else if (event->matches(QKeySequence::Redo)) {
    redo();
  } else if (event->matches(QKeySequence::Cut)) {
    cut();
  } else if (event->matches(QKeySequence::Paste)) {
    paste();
  } else if (event->matches(QKeySequence::Delete)) {
    deleteForward();
  } else if (event->matches(QKeySequence::Backspace)) {
    backspace();
  } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
    if (hasSelection()) {
      deleteSelection();
    } else {
      removeRange(caret_, nextWord(caret_), true, CaretSide::End);
    }
  } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
    if (hasSelection()) {
      deleteSelection();
    } else {
      removeRange(previousWord(caret_), caret_, true, CaretSide::Start);
    }
  } else if (event->matches(QKeySequence::DeleteEndOfLine)) {
    const qsizetype length = lines_.lineLength(caret_.line);
    const TextPosition end = caret_.column + 1 == length ? nextCharacter(caret_) : TextPosition{caret_.line, length};
    removeRange(caret_, std::max(end, caret_), true, CaretSide::End);
  } else if (typesText(*event)) {
    insertTyped(event->text());
  } else {
    return false;
  }
  return true;
}

void ResultsView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::SelectAll)) {
    selectAll();
  } else if (event->matches(QKeySequence::Copy)) {
    copy();
  } else if (editByKey(event)) {
    // Even an edit key with nothing to do brings the caret on screen.
    ensureCaretVisible();
  } else if (!moveByKey(event)) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  event->accept();
  restartBlinking();
}

// Input methods: the text being composed shows at the caret; committed text goes in as typed.

void ResultsView::inputMethodEvent(QInputMethodEvent* event) {
  const bool composing = !preedit_.isEmpty() || !event->preeditString().isEmpty();
  if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
    auto [from, to] = selectionRange();
    if (!hasSelection() && event->replacementLength() > 0) {
      const qsizetype length = lines_.lineLength(caret_.line);
      from.column = std::clamp<qsizetype>(caret_.column + event->replacementStart(), 0, length);
      to.column = std::clamp<qsizetype>(from.column + event->replacementLength(), 0, length);
    }
    replaceRange(from, to, event->commitString(), from != to);
  }
  preedit_ = event->preeditString();
  if (composing) {
    dropLayouts();
    viewport()->update();
  }
  event->accept();
}

QVariant ResultsView::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImEnabled:
      return true;
    case Qt::ImCursorRectangle:
      return cursorRect();
    case Qt::ImFont:
      return font();
    case Qt::ImCursorPosition:
      return clampedInt(caret_.column);
    case Qt::ImAnchorPosition:
      return clampedInt(anchor_.line == caret_.line ? anchor_.column : caret_.column);
    case Qt::ImSurroundingText:
      return lines_.line(caret_.line);
    case Qt::ImCurrentSelection:
      return selectedText();
    case Qt::ImHints:
      return int(Qt::ImhMultiLine);
    default:
      return QAbstractScrollArea::inputMethodQuery(query);
  }
}

// Mouse.

void ResultsView::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  const TextPosition at = positionAtPoint(point);
  const auto [from, to] = selectionRange();
  mightStartDrag_ = false;
  if (tripleClickTimer_.isActive() &&
      (contentPoint(point) - tripleClickPoint_).toPoint().manhattanLength() < QApplication::startDragDistance()) {
    // A third click selects the caret's whole line with its line break.
    tripleClickTimer_.stop();
    const TextPosition start{caret_.line, 0};
    const TextPosition end = nextCharacter({caret_.line, lines_.lineLength(caret_.line)});
    setSelection(start, end);
    clickedLine_ = {start, end};
    selectingByMouse_ = true;
  } else if (event->modifiers() & Qt::ShiftModifier) {
    extendSelectionTo(point);
    selectingByMouse_ = true;
  } else if (hasSelection() && from <= at && at <= to) {
    // A press on the selection may start dragging it; without a drag it places the caret.
    mightStartDrag_ = true;
    dragStart_ = point;
    restartBlinking();
    return;
  } else {
    clickedWord_.reset();
    clickedLine_.reset();
    moveCaret(at, Move::Anchor);
    selectingByMouse_ = true;
  }
  ensureCaretVisible();
  restartBlinking();
}

// A point of the viewport measured from the top line's top, as a text edit places a triple click:
// scrolling inside a line moves it, scrolling by whole lines does not.
QPointF ResultsView::contentPoint(QPoint point) const { return QPointF(point) + QPointF(0, verticalOffset()); }

void ResultsView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const QPoint point = event->position().toPoint();
  if (mightStartDrag_) {
    if ((point - dragStart_).manhattanLength() > QApplication::startDragDistance()) startDrag();
    return;
  }
  if (selectingByMouse_) extendSelectionTo(point);
}

// Shift-clicks and drags extend the selection by characters, or, after a double or triple click,
// by the words or lines it selected. The view does not follow the caret here: a drag out of the
// view scrolls it bit by bit.
void ResultsView::extendSelectionTo(QPoint point) {
  if (clickedLine_) {
    extendByLines(positionAtPoint(point));
  } else if (clickedWord_) {
    extendByWords(point);
  } else {
    placeCaret(anchor_, positionAtPoint(point));
  }
}

// The selection grows by whole lines, always holding the line first clicked.
void ResultsView::extendByLines(TextPosition at) {
  const auto [start, end] = *clickedLine_;
  if (start <= at && at <= end) {
    setSelection(start, end);
  } else if (at < start) {
    placeCaret(end, {at.line, 0});
  } else {
    placeCaret(start, nextCharacter({at.line, lines_.lineLength(at.line)}));
  }
}

// The selection grows by whole words: to the start or the end of the word under the pointer,
// whichever is nearer, always holding the word first clicked. Between words, and at a line's
// start, it stays as it is.
void ResultsView::extendByWords(QPoint point) {
  const auto [wordStart, wordEnd] = *clickedWord_;
  const TextPosition at = positionAtPoint(point);
  if (wordStart <= at && at <= wordEnd) {
    setSelection(wordStart, wordEnd);
    return;
  }
  if (at.column == 0) return;
  const TextPosition start = startOfWord(at);
  const TextPosition end = endOfWord(start);
  if (start == end || visualLineOf(start).lineNumber() != visualLineOf(end).lineNumber()) return;
  const qreal x = point.x() - margin();
  const qreal startX = caretX(start);
  const qreal endX = caretX(end);
  if (x < startX || x > endX) return;
  placeCaret(at < wordStart ? wordEnd : wordStart, x - startX < endX - x ? start : end);
}

void ResultsView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::MiddleButton) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection()) {
      moveCaret(positionAtPoint(point), Move::Anchor);
      const QString text = clipboard->text(QClipboard::Selection);
      if (!text.isEmpty()) replaceRange(caret_, caret_, withPlainLineBreaks(text), true);
    }
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  if (mightStartDrag_) {
    mightStartDrag_ = false;
    const TextPosition at = positionAtPoint(point);
    placeCaret(at, at);
  }
  selectingByMouse_ = false;
  updatePrimarySelection();
}

void ResultsView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  mightStartDrag_ = false;
  const QPoint point = event->position().toPoint();
  const TextPosition at = positionAtPoint(point);
  if (visualLineOf(at).textLength() > 0) {
    placeCaret(startOfWord(at), endOfWord(startOfWord(at)));
  } else {
    placeCaret(at, at);
  }
  clickedWord_.reset();
  if (hasSelection()) clickedWord_ = {anchor_, caret_};
  // Dragging on extends the selection by words, or by lines after a triple click.
  selectingByMouse_ = selectingByMouse_ || clickedWord_ || clickedLine_;
  tripleClickPoint_ = contentPoint(point);
  tripleClickTimer_.start(QGuiApplication::styleHints()->mouseDoubleClickInterval(), this);
  updatePrimarySelection();
  event->accept();
}

// While the drag runs it takes the mouse; where the platform offers no drag at all, the release
// that follows places the caret as a click would.
void ResultsView::startDrag() {
  auto* data = new QMimeData;
  data->setText(selectedText());
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
  if (action == Qt::MoveAction && drag->target() != viewport()) deleteSelection();
}

// The context menu: Undo, Redo, Cut, Copy, Paste, Delete, Select All, each enabled as it applies.

QMenu* ResultsView::createStandardContextMenu() {
  auto* menu = new QMenu(this);
  const auto add = [&](const QString& text, const char* name, QKeySequence::StandardKey key, bool enabled, auto slot) {
    const QKeySequence shortcut(key);
    const QString label = shortcut.isEmpty() ? text : text + u'\t' + shortcut.toString(QKeySequence::NativeText);
    QAction* action = menu->addAction(label, this, slot);
    action->setObjectName(QString::fromLatin1(name));
    action->setEnabled(enabled);
  };
  add(tr("&Undo"), "edit-undo", QKeySequence::Undo, canUndo(), &ResultsView::undo);
  add(tr("&Redo"), "edit-redo", QKeySequence::Redo, canRedo(), &ResultsView::redo);
  menu->addSeparator();
  add(tr("Cu&t"), "edit-cut", QKeySequence::Cut, hasSelection(), &ResultsView::cut);
  add(tr("&Copy"), "edit-copy", QKeySequence::Copy, hasSelection(), &ResultsView::copy);
  add(tr("&Paste"), "edit-paste", QKeySequence::Paste, !QGuiApplication::clipboard()->text().isEmpty(),
      &ResultsView::paste);
  add(tr("Delete"), "edit-delete", QKeySequence::UnknownKey, hasSelection(), &ResultsView::deleteSelection);
  menu->addSeparator();
  add(tr("Select All"), "select-all", QKeySequence::SelectAll, characterCount() > 0, &ResultsView::selectAll);
  return menu;
}

void ResultsView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

// Focus and the blinking caret.

void ResultsView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  restartBlinking();
}

void ResultsView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  blinkTimer_.stop();
  viewport()->update();
}

void ResultsView::restartBlinking() {
  caretShown_ = true;
  const int flashTime = QApplication::cursorFlashTime();
  if (hasFocus() && flashTime > 0) {
    blinkTimer_.start(flashTime / 2, this);
  } else {
    blinkTimer_.stop();
  }
  viewport()->update();
}

void ResultsView::timerEvent(QTimerEvent* event) {
  if (event->timerId() == blinkTimer_.timerId()) {
    caretShown_ = !caretShown_;
    viewport()->update();
  } else if (event->timerId() == tripleClickTimer_.timerId()) {
    tripleClickTimer_.stop();
  } else {
    QAbstractScrollArea::timerEvent(event);
  }
}

// Notices of a moved caret or changed selection, to listeners, screen readers and the X11
// primary selection.
void ResultsView::caretMoved(TextPosition oldCaret, TextPosition oldAnchor) {
  if (caret_ != oldCaret) pageCaretY_.reset();
  const bool selectionChanged =
      std::minmax(caret_, anchor_) != std::minmax(oldCaret, oldAnchor) && (hasSelection() || oldCaret != oldAnchor);
  viewport()->update();
  if (caret_ != oldCaret) {
    if (QAccessible::isActive()) {
      QAccessibleTextCursorEvent event(this, clampedInt(lines_.offsetOf(caret_)));
      QAccessible::updateAccessibility(&event);
    }
    emit cursorPositionChanged();
  }
  if (selectionChanged) {
    if (QAccessible::isActive()) {
      const auto [from, to] = selectionRange();
      QAccessibleTextSelectionEvent event(this, clampedInt(lines_.offsetOf(from)), clampedInt(lines_.offsetOf(to)));
      QAccessible::updateAccessibility(&event);
    }
    if (!selectingByMouse_) updatePrimarySelection();
    emit this->selectionChanged();
  }
}

}  // namespace quorvane::ui
