#include "ui/results_view/results_view_accessible.h"

#include <QAccessibleWidget>
#include <QFontInfo>
#include <QTextBoundaryFinder>

#include "ui/accessible_factory.h"
#include "ui/results_view/results_view.h"

namespace quorvane::ui {

namespace {

// The most characters one answer carries. A screen reader reads a long text in pieces; the whole
// of four million lines in one answer would pass the bus's limit on a message (128 MiB), and the
// bus would drop the program's connection.
constexpr qsizetype kMaxAnswerLength = qsizetype{1} << 20;

// A font as text attributes for screen readers, in the toolkit's form: "name:value;" each, with
// the characters that part them escaped in the family's name.
QString fontAttributes(const QFont& font) {
  QString family = font.families().value(0);
  for (const QChar special : {u'\\', u':', u',', u'=', u';', u'"'}) {
    family.replace(special, QStringLiteral("\\") + special);
  }
  QString attributes;
  if (!family.isEmpty()) attributes += QStringLiteral("font-family:\"%1\";").arg(family);
  // A font sized in pixels is told in the points it has on its screen.
  const int size = font.pointSize() > 0 ? font.pointSize() : QFontInfo(font).pointSize();
  if (size > 0) attributes += QStringLiteral("font-size:%1pt;").arg(size);
  attributes +=
      font.weight() > QFont::Normal ? QStringLiteral("font-weight:bold;") : QStringLiteral("font-weight:normal;");
  attributes += font.style() == QFont::StyleItalic    ? QStringLiteral("font-style:italic;")
                : font.style() == QFont::StyleOblique ? QStringLiteral("font-style:oblique;")
                                                      : QStringLiteral("font-style:normal;");
  return attributes + QStringLiteral("text-position:baseline;text-align:left;");
}

// Offsets count characters of the whole text, a line break counting one; every question is
// answered from the lines it concerns, never from the whole text.
class ResultsViewAccessible : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface {
 public:
  explicit ResultsViewAccessible(ResultsView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.multiLine = true;
    state.focusable = true;
    state.selectableText = true;
    return state;
  }

  // The text interface.
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !control().hasSelection()) return;
    const TextPosition anchor = control().anchorPosition();
    const TextPosition caret = control().textCursorPosition();
    const auto [from, to] = std::minmax(anchor, caret);
    *startOffset = offsetOf(from);
    *endOffset = offsetOf(to);
  }
  int selectionCount() const override { return control().hasSelection() ? 1 : 0; }
  void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
  void removeSelection(int selectionIndex) override {
    if (selectionIndex == 0) control().setTextCursorPosition(control().textCursorPosition());
  }
  void setSelection(int selectionIndex, int startOffset, int endOffset) override {
    if (selectionIndex == 0) control().setSelection(positionAt(startOffset), positionAt(endOffset));
  }
  int cursorPosition() const override { return offsetOf(control().textCursorPosition()); }
  void setCursorPosition(int position) override { control().setTextCursorPosition(positionAt(position)); }
  QString text(QAccessible::Text t) const override { return QAccessibleWidget::text(t); }
  QString text(int startOffset, int endOffset) const override {
    if (endOffset <= startOffset) return {};
    const qsizetype end = std::min<qsizetype>(endOffset, startOffset + kMaxAnswerLength);
    return control().lines().text(positionAt(startOffset), control().lines().positionAt(end));
  }
  int characterCount() const override { return clampedInt(control().lines().characterCount()); }

  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                       int* endOffset) const override {
    return unitText(unitAt(offset, boundary), startOffset, endOffset);
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                           int* endOffset) const override {
    const Unit at = unitAt(offset, boundary);
    if (at.start == TextPosition{}) return unitText({at.start, at.start}, startOffset, endOffset);
    return unitText(unitAt(offsetOf(at.start) - 1, boundary), startOffset, endOffset);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                          int* endOffset) const override {
    const Unit at = unitAt(offset, boundary);
    if (at.end == control().lines().end()) {
      return unitText({at.end, at.end}, startOffset, endOffset);
    }
    return unitText(unitAt(offsetOf(at.end), boundary), startOffset, endOffset);
  }

  QRect characterRect(int offset) const override {
    const QRect rect = control().layout().characterRect(positionAt(offset));
    if (rect.isEmpty()) return {};
    return {view()->viewport()->mapToGlobal(rect.topLeft()), rect.size()};
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint inside = view()->viewport()->mapFromGlobal(point);
    if (!view()->viewport()->rect().contains(inside)) return -1;
    return offsetOf(control().layout().positionAtPoint(inside));
  }
  void scrollToSubstring(int startIndex, int endIndex) override {
    control().ensureVisible(positionAt(endIndex));
    control().ensureVisible(positionAt(startIndex));
  }
  // One run a line's characters, and one its line break, all in the view's font, as a plain
  // text edit tells them.
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    const TextPosition at = positionAt(offset);
    const qsizetype length = control().lines().lineLength(at.line);
    const qsizetype lineStart = control().lines().offsetOf({at.line, 0});
    // At the text's end, the last line's run.
    const bool onBreak = at.column == length && (length == 0 || at != control().lines().end());
    *startOffset = clampedInt(onBreak ? lineStart + length : lineStart);
    *endOffset = clampedInt(lineStart + length + (onBreak ? 1 : 0));
    return fontAttributes(view()->font());
  }

  // The editable text interface.
  void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int startOffset, int endOffset, const QString& text) override {
    control().replaceText(positionAt(startOffset), positionAt(endOffset), text);
  }

 private:
  struct Unit {
    TextPosition start;
    TextPosition end;
  };

  ResultsView* view() const { return static_cast<ResultsView*>(widget()); }
  TextControl& control() const { return view()->control(); }
  int offsetOf(TextPosition position) const { return clampedInt(control().lines().offsetOf(position)); }
  TextPosition positionAt(int offset) const { return control().lines().positionAt(offset); }

  // A unit longer than an answer may be is told as far as it may.
  QString unitText(Unit unit, int* startOffset, int* endOffset) const {
    const qsizetype start = control().lines().offsetOf(unit.start);
    if (control().lines().offsetOf(unit.end) - start > kMaxAnswerLength) {
      unit.end = control().lines().positionAt(start + kMaxAnswerLength);
    }
    *startOffset = offsetOf(unit.start);
    *endOffset = offsetOf(unit.end);
    return control().lines().text(unit.start, unit.end);
  }

  // The sentence that holds a place: sentences end inside a line or at its end.
  Unit sentenceAt(TextPosition at) const {
    const QString line = control().lines().line(at.line);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, line);
    finder.setPosition(at.column);
    qsizetype start = finder.isAtBoundary() ? at.column : finder.toPreviousBoundary();
    finder.setPosition(at.column);
    qsizetype end = finder.toNextBoundary();
    if (end < 0) end = line.size();
    if (start == line.size() && start > 0) {
      finder.setPosition(start);
      start = finder.toPreviousBoundary();
    }
    return {{at.line, std::max<qsizetype>(start, 0)}, {at.line, end}};
  }

  // The unit that holds an offset, as a plain text edit finds it: characters, words, sentences,
  // lines on screen and paragraphs, the logical lines without their line breaks.
  Unit unitAt(int offset, QAccessible::TextBoundaryType boundary) const {
    if (boundary == QAccessible::NoBoundary) return {{}, control().lines().end()};
    if (boundary == QAccessible::SentenceBoundary) return sentenceAt(positionAt(offset));
    using TextUnit = TextControl::TextUnit;
    TextUnit unit = TextUnit::Line;
    if (boundary == QAccessible::CharBoundary) unit = TextUnit::Character;
    if (boundary == QAccessible::WordBoundary) unit = TextUnit::Word;
    if (boundary == QAccessible::LineBoundary) unit = TextUnit::VisualLine;
    const auto [start, end] = control().unitAround(positionAt(offset), unit);
    return {start, end};
  }
};

}  // namespace

void installResultsViewAccessibility() { installAccessibleFactory<ResultsView, ResultsViewAccessible>(); }

}  // namespace quorvane::ui
