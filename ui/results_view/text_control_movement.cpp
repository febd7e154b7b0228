// The control's caret movement: by character, word, visual line, page, line and text ends.

#include <QKeyEvent>
#include <QTextLayout>
#include <array>
#include <limits>
#include <string_view>

#include "ui/results_view/text_control.h"

namespace quorvane::ui {

namespace {

// The punctuation at which a word ends, as the text layout's word movement sees it.
bool isWordSeparator(QChar c) {
  static constexpr std::u16string_view kSeparators = u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\";
  return kSeparators.find(c.unicode()) != std::u16string_view::npos;
}

// The keys that move the caret, and how.
enum class Step {
  NextChar,
  PreviousChar,
  NextWord,
  PreviousWord,
  Down,
  Up,
  LineStart,
  LineEnd,
  BlockStart,
  BlockEnd,
  TextStart,
  TextEnd,
  PageDown,
  PageUp
};
struct Binding {
  QKeySequence::StandardKey key;
  Step step;
  bool selects;
};
constexpr std::array kBindings{
    Binding{QKeySequence::MoveToNextChar, Step::NextChar, false},
    Binding{QKeySequence::MoveToPreviousChar, Step::PreviousChar, false},
    Binding{QKeySequence::SelectNextChar, Step::NextChar, true},
    Binding{QKeySequence::SelectPreviousChar, Step::PreviousChar, true},
    Binding{QKeySequence::SelectNextWord, Step::NextWord, true},
    Binding{QKeySequence::SelectPreviousWord, Step::PreviousWord, true},
    Binding{QKeySequence::SelectStartOfLine, Step::LineStart, true},
    Binding{QKeySequence::SelectEndOfLine, Step::LineEnd, true},
    Binding{QKeySequence::SelectStartOfBlock, Step::BlockStart, true},
    Binding{QKeySequence::SelectEndOfBlock, Step::BlockEnd, true},
    Binding{QKeySequence::SelectStartOfDocument, Step::TextStart, true},
    Binding{QKeySequence::SelectEndOfDocument, Step::TextEnd, true},
    Binding{QKeySequence::SelectPreviousLine, Step::Up, true},
    Binding{QKeySequence::SelectNextLine, Step::Down, true},
    Binding{QKeySequence::SelectNextPage, Step::PageDown, true},
    Binding{QKeySequence::SelectPreviousPage, Step::PageUp, true},
    Binding{QKeySequence::MoveToNextWord, Step::NextWord, false},
    Binding{QKeySequence::MoveToPreviousWord, Step::PreviousWord, false},
    Binding{QKeySequence::MoveToEndOfBlock, Step::BlockEnd, false},
    Binding{QKeySequence::MoveToStartOfBlock, Step::BlockStart, false},
    Binding{QKeySequence::MoveToNextLine, Step::Down, false},
    Binding{QKeySequence::MoveToPreviousLine, Step::Up, false},
    Binding{QKeySequence::MoveToStartOfLine, Step::LineStart, false},
    Binding{QKeySequence::MoveToEndOfLine, Step::LineEnd, false},
    Binding{QKeySequence::MoveToStartOfDocument, Step::TextStart, false},
    Binding{QKeySequence::MoveToEndOfDocument, Step::TextEnd, false},
    Binding{QKeySequence::MoveToNextPage, Step::PageDown, false},
    Binding{QKeySequence::MoveToPreviousPage, Step::PageUp, false},
};

// Whether a line reads from right to left: its first letter of a strong direction is one of a
// right-to-left script, as the toolkit's text blocks decide it.
bool readsRightToLeft(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t c = text.at(i).unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
      ++i;
    }
    switch (QChar::direction(c)) {
      case QChar::DirL:
        return false;
      case QChar::DirR:
      case QChar::DirAL:
        return true;
      default:
        break;
    }
  }
  return false;
}

// On a line that reads from right to left, Left moves on to the next character and word, and
// Right back to the previous ones, so that the caret goes the way the arrow points.
Step inReadingDirection(Step step, bool rightToLeft) {
  if (!rightToLeft) return step;
  switch (step) {
    case Step::NextChar:
      return Step::PreviousChar;
    case Step::PreviousChar:
      return Step::NextChar;
    case Step::NextWord:
      return Step::PreviousWord;
    case Step::PreviousWord:
      return Step::NextWord;
    default:
      return step;
  }
}

const Binding* bindingOf(const QKeyEvent& event) {
  const auto binding =
      std::find_if(kBindings.begin(), kBindings.end(), [&event](const Binding& b) { return event.matches(b.key); });
  return binding == kBindings.end() ? nullptr : &*binding;
}

}  // namespace

TextPosition TextControl::nextCharacter(TextPosition from) const {
  if (from.column < lines_.lineLength(from.line)) {
    return {from.line, layout_.layoutOf(from.line).nextCursorPosition(clampedInt(from.column))};
  }
  return from.line + 1 < lines_.lineCount() ? TextPosition{from.line + 1, 0} : from;
}

TextPosition TextControl::previousCharacter(TextPosition from) const {
  if (from.column > 0) return {from.line, layout_.layoutOf(from.line).previousCursorPosition(clampedInt(from.column))};
  return from.line > 0 ? TextPosition{from.line - 1, lines_.lineLength(from.line - 1)} : from;
}

TextPosition TextControl::nextWord(TextPosition from) const {
  if (from.column >= lines_.lineLength(from.line)) return nextCharacter(from);
  return {from.line, layout_.layoutOf(from.line).nextCursorPosition(clampedInt(from.column), QTextLayout::SkipWords)};
}

TextPosition TextControl::previousWord(TextPosition from) const {
  if (from.column == 0) return previousCharacter(from);
  return {from.line,
          layout_.layoutOf(from.line).previousCursorPosition(clampedInt(from.column), QTextLayout::SkipWords)};
}

// The start of the word at a place, as a double-click selects it.
TextPosition TextControl::startOfWord(TextPosition at) const {
  if (at.column == 0) return at;
  const QString text = lines_.line(at.line);
  const QChar before = text.at(at.column - 1);
  if (at.column == text.size() && (before.isSpace() || isWordSeparator(before))) return at;
  const qsizetype from = at.column < text.size() ? at.column + 1 : at.column;
  return {at.line, layout_.layoutOf(at.line).previousCursorPosition(clampedInt(from), QTextLayout::SkipWords)};
}

TextPosition TextControl::endOfWord(TextPosition at) const {
  const QString text = lines_.line(at.line);
  qsizetype column = at.column;
  if (column >= text.size()) return at;
  if (isWordSeparator(text.at(column))) {
    while (column < text.size() && isWordSeparator(text.at(column))) ++column;
  } else {
    while (column < text.size() && !text.at(column).isSpace() && !isWordSeparator(text.at(column))) ++column;
  }
  return {at.line, column};
}

// One visual line up or down at the caret's remembered x, or nothing at the text's first or last.
std::optional<TextPosition> TextControl::visualLineUpDown(TextPosition from, bool down) const {
  const qreal x = caretGoalX_ ? *caretGoalX_ : layout_.caretX(from);
  int index = layout_.visualLineOf(from).lineNumber() + (down ? 1 : -1);
  qsizetype line = from.line;
  if (index < 0) {
    if (line == 0) return std::nullopt;
    --line;
    index = layout_.layoutOf(line).lineCount() - 1;
  } else if (index >= layout_.layoutOf(line).lineCount()) {
    if (line + 1 >= lines_.lineCount()) return std::nullopt;
    ++line;
    index = 0;
  }
  return TextPosition{line, layout_.layoutOf(line).lineAt(index).xToCursor(x)};
}

TextPosition TextControl::startOfVisualLine(TextPosition at) const {
  return {at.line, layout_.visualLineOf(at).textStart()};
}

// The end of the visual line; a line that wraps at a space ends before that space, so that the
// caret stays on it.
TextPosition TextControl::endOfVisualLine(TextPosition at) const {
  const VisualLine visual = layout_.visualLineOf(at);
  const QString text = lines_.line(at.line);
  if (visual.textLength() == 0) return {at.line, text.size()};
  qsizetype column = std::min<qsizetype>(visual.textStart() + visual.textLength(), text.size());
  if (visual.lineNumber() < layout_.layoutOf(at.line).lineCount() - 1 && column > 0 && text.at(column - 1).isSpace()) {
    --column;
  }
  return {at.line, column};
}

std::pair<TextPosition, TextPosition> TextControl::unitAround(TextPosition position, TextUnit unit) const {
  switch (unit) {
    case TextUnit::Character:
      return {position, nextCharacter(position)};
    case TextUnit::Word: {
      const TextPosition start = startOfWord(position);
      return {start, endOfWord(start)};
    }
    case TextUnit::VisualLine:
      return {startOfVisualLine(position), endOfVisualLine(position)};
    case TextUnit::Line:
      break;
  }
  return {{position.line, 0}, {position.line, lines_.lineLength(position.line)}};
}

void TextControl::moveCaret(TextPosition to, Move move, bool keepX) {
  const TextPosition oldCaret = caret_;
  const TextPosition oldAnchor = anchor_;
  if (keepX && !caretGoalX_) caretGoalX_ = layout_.caretX(caret_);
  if (!keepX) caretGoalX_.reset();
  caret_ = to;
  if (move == Move::Anchor) anchor_ = to;
  ensureCaretVisible();
  caretMoved(oldCaret, oldAnchor);
}

bool TextControl::isMovementKey(const QKeyEvent& event) { return bindingOf(event) != nullptr; }

bool TextControl::moveByKey(const QKeyEvent& event) {
  const Binding* binding = bindingOf(event);
  if (!binding) return false;
  const Move move = binding->selects ? Move::Keep : Move::Anchor;
  // Moving by a character without Shift first drops a selection, at the side moved to.
  const bool collapse = move == Move::Anchor && hasSelection();
  const Step step = inReadingDirection(binding->step, readsRightToLeft(lines_.line(caret_.line)));
  switch (step) {
    case Step::NextChar:
      moveCaret(collapse ? std::max(caret_, anchor_) : nextCharacter(caret_), move);
      break;
    case Step::PreviousChar:
      moveCaret(collapse ? std::min(caret_, anchor_) : previousCharacter(caret_), move);
      break;
    case Step::NextWord:
      moveCaret(nextWord(caret_), move);
      break;
    case Step::PreviousWord:
      moveCaret(previousWord(caret_), move);
      break;
    case Step::Down:
    case Step::Up: {
      // From the first or last line the caret stays, but a selection grows to the text's end.
      const bool down = step == Step::Down;
      const std::optional<TextPosition> to = visualLineUpDown(caret_, down);
      if (to) {
        moveCaret(*to, move, true);
      } else if (move == Move::Keep) {
        moveCaret(down ? lines_.end() : TextPosition{}, move);
      }
      break;
    }
    case Step::LineStart:
      moveCaret(startOfVisualLine(caret_), move);
      break;
    case Step::LineEnd:
      moveCaret(endOfVisualLine(caret_), move);
      break;
    case Step::BlockStart:
      moveCaret({caret_.line, 0}, move);
      break;
    case Step::BlockEnd:
      moveCaret({caret_.line, lines_.lineLength(caret_.line)}, move);
      break;
    case Step::TextStart:
      moveCaret({}, move);
      break;
    case Step::TextEnd:
      moveCaret(lines_.end(), move);
      break;
    case Step::PageDown:
    case Step::PageUp:
      pageUpDown(step == Step::PageDown, move);
      break;
  }
  // Even a key that cannot move the caret brings it on screen.
  ensureCaretVisible();
  return true;
}

// Page Up and Down scroll by a viewport's height and move the caret as far, keeping its place
// on screen while paging goes on.
void TextControl::pageUpDown(bool down, Move move) {
  ensureCaretVisible();
  const qreal keptY = pageCaretY_ ? *pageCaretY_ : layout_.visualLineTop(caret_);
  const qreal lastY = layout_.scrollPage(down, keptY);
  if (!caretGoalX_) caretGoalX_ = layout_.caretX(caret_);
  // A caret with no line to move to keeps its selection too. Past the end of a visual line that
  // wraps without a space the caret lands on the next one's start, and there it stays.
  std::optional<TextPosition> caret;
  while (const std::optional<TextPosition> next = visualLineUpDown(caret ? *caret : caret_, down)) {
    const bool stays = *next == (caret ? *caret : caret_);
    caret = next;
    if (stays) break;
    const qreal y = layout_.visualLineTop(*caret);
    if (down ? y >= lastY : y <= lastY) break;
  }
  if (caret) moveCaret(*caret, move, true);
  pageCaretY_ = keptY;
}

}  // namespace quorvane::ui
