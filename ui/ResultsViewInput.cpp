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

}  // namespace

// Edits.

void ResultsView::replaceRange(TextPosition from, TextPosition to, const QString& text, bool compound) {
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
  history_.record(std::move(undo), removes ? to : from, end, kind);
  caret_ = anchor_ = end;
  caretGoalX_.reset();
  dropLayouts();
  updateScrollBar();
  ensureCaretVisible();
  viewport()->update();
  textEdited(fromOffset, removed, text);
  caretMoved(oldCaret, oldAnchor);
}

void ResultsView::textEdited(qsizetype fromOffset, const QString& removed, const QString& inserted) {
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
}

void ResultsView::replaceText(TextPosition from, TextPosition to, const QString& text) {
  const auto [start, end] = std::minmax(from, to);
  replaceRange(start, end, withPlainLineBreaks(text), true);
}

void ResultsView::insertTyped(const QString& text) {
  const auto [from, to] = selectionRange();
  replaceRange(from, to, text, hasSelection());
}

void ResultsView::removeRange(TextPosition from, TextPosition to, bool compound) {
  replaceRange(from, to, QString(), compound);
}

void ResultsView::deleteSelection() {
  const auto [from, to] = selectionRange();
  removeRange(from, to, true);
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
  removeRange(from, caret_, false);
}

void ResultsView::deleteForward() {
  if (hasSelection()) return deleteSelection();
  removeRange(caret_, nextCharacter(caret_), false);
}

void ResultsView::applyHistory(std::optional<TextPosition> caret) {
  if (!caret) return;
  const TextPosition oldCaret = caret_;
  const TextPosition oldAnchor = anchor_;
  caret_ = anchor_ = *caret;
  caretGoalX_.reset();
  dropLayouts();
  updateScrollBar();
  ensureCaretVisible();
  viewport()->update();
  if (QAccessible::isActive()) {
    QAccessibleTextUpdateEvent event(this, clampedInt(lines_.offsetOf(caret_)), QString(), QString());
    QAccessible::updateAccessibility(&event);
  }
  emit textChanged();
  caretMoved(oldCaret, oldAnchor);
}

void ResultsView::undo() { applyHistory(history_.undo(lines_)); }

void ResultsView::redo() { applyHistory(history_.redo(lines_)); }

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
    if (hasSelection()) deleteSelection();
    else removeRange(caret_, nextWord(caret_), true);
  } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
    if (hasSelection()) deleteSelection();
    else removeRange(previousWord(caret_), caret_, true);
  } else if (event->matches(QKeySequence::DeleteEndOfLine)) {
    const qsizetype length = lines_.lineLength(caret_.line);
    const TextPosition end = caret_.column + 1 == length ? nextCharacter(caret_) : TextPosition{caret_.line, length};
    removeRange(caret_, std::max(end, caret_), true);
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
  } else if (!moveByKey(event) && !editByKey(event)) {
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
  const Hit hit = hitTest(point);
  const auto [from, to] = selectionRange();
  doubleClickedWord_.reset();
  mightStartDrag_ = false;
  if (tripleClickTimer_.isActive() &&
      (point - tripleClickPoint_).manhattanLength() < QApplication::startDragDistance()) {
    // A third click selects the caret's whole line with its line break.
    tripleClickTimer_.stop();
    setSelection({caret_.line, 0}, nextCharacter({caret_.line, lines_.lineLength(caret_.line)}));
    selectingByMouse_ = true;
  } else if (event->modifiers() & Qt::ShiftModifier) {
    moveCaret(hit.position, Move::Keep);
    selectingByMouse_ = true;
  } else if (hasSelection() && hit.onText && from <= hit.position && hit.position <= to) {
    // A press on the selected text may start dragging it; without a drag it places the caret.
    mightStartDrag_ = true;
    dragStart_ = point;
  } else {
    moveCaret(hit.position, Move::Anchor);
    selectingByMouse_ = true;
  }
  restartBlinking();
  event->accept();
}

void ResultsView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const QPoint point = event->position().toPoint();
  if (mightStartDrag_) {
    if ((point - dragStart_).manhattanLength() > QApplication::startDragDistance()) startDrag();
    return;
  }
  if (!selectingByMouse_) return;
  if (doubleClickedWord_) extendByWords(point);
  else moveCaret(positionAtPoint(point), Move::Keep);
}

// After a double-click the selection grows by whole words: to the start or the end of the word
// under the pointer, whichever is nearer, while always holding the word first clicked.
void ResultsView::extendByWords(QPoint point) {
  const auto [wordStart, wordEnd] = *doubleClickedWord_;
  const TextPosition at = positionAtPoint(point);
  if (wordStart <= at && at <= wordEnd) {
    setSelection(wordStart, wordEnd);
    return;
  }
  const TextPosition start = startOfWord(at);
  const TextPosition end = endOfWord(at);
  if (start == end || visualLineOf(start).lineNumber() != visualLineOf(end).lineNumber()) return;
  const qreal x = point.x() - margin();
  const qreal startX = caretX(start);
  const qreal endX = caretX(end);
  if (x < startX || x > endX) return;
  setSelection(at < wordStart ? wordEnd : wordStart, x - startX < endX - x ? start : end);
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
    moveCaret(positionAtPoint(point), Move::Anchor);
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
  moveCaret(positionAtPoint(point), Move::Anchor);
  if (visualLineOf(caret_).textLength() > 0) setSelection(startOfWord(caret_), endOfWord(caret_));
  doubleClickedWord_ = selectionRange();
  selectingByMouse_ = true;
  tripleClickPoint_ = point;
  tripleClickTimer_.start(QGuiApplication::styleHints()->mouseDoubleClickInterval(), this);
  updatePrimarySelection();
  event->accept();
}

// Dragging the selection out copies it, or moves it when the drop asks for that.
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
  const auto add = [&](const QString& text, const char* name, QKeySequence::StandardKey key, bool enabled,
                       auto slot) {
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
  if (hasFocus() && flashTime > 0) blinkTimer_.start(flashTime / 2, this);
  else blinkTimer_.stop();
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
  if (caret_ != oldCaret || anchor_ != oldAnchor) pageCaretY_.reset();
  const bool selectionChanged = std::minmax(caret_, anchor_) != std::minmax(oldCaret, oldAnchor) &&
                                (hasSelection() || oldCaret != oldAnchor);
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
