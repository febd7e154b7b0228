#include "ui/results_view/results_view_accessible.h"

#include <QAccessibleWidget>
#include <QFontInfo>
#include <QTextBoundaryFinder>

#include "ui/accessible_factory.h"
#include "ui/failure_guard.h"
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

// A screen reader's question is answered inside the toolkit's bridge to the bus, which is built
// without exceptions: a failure passing through it would skip what the bridge has to undo and keep
// the screen reader waiting for its answer while the failure is told. It ends here instead: the
// screen reader is answered at once, with no text, 0 or nothing done (a unit's ends -1, as for a
// place outside the text), and the user is told after.
template <typename Work>
auto answered(Work&& work) {
  decltype(work()) answer{};
  FailureGuard::run([&] { answer = work(); });
  return answer;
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
    const auto [start, end] = answered([&] { return std::pair(offsetOf(from), offsetOf(to)); });
    *startOffset = start;
    *endOffset = end;
  }
  int selectionCount() const override { return control().hasSelection() ? 1 : 0; }
  void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
  void removeSelection(int selectionIndex) override {
    if (selectionIndex == 0) {
      FailureGuard::run([&] { control().setTextCursorPosition(control().textCursorPosition()); });
    }
  }
  void setSelection(int selectionIndex, int startOffset, int endOffset) override {
    if (selectionIndex != 0) return;
    FailureGuard::run([&] { control().setSelection(positionAt(startOffset), positionAt(endOffset)); });
  }
  int cursorPosition() const override {
    return answered([&] { return offsetOf(control().textCursorPosition()); });
  }
  void setCursorPosition(int position) override {
    FailureGuard::run([&] { control().setTextCursorPosition(positionAt(position)); });
  }
  QString text(QAccessible::Text t) const override { return QAccessibleWidget::text(t); }
  QString text(int startOffset, int endOffset) const override {
    if (endOffset <= startOffset) return {};
    const qsizetype end = std::min<qsizetype>(endOffset, startOffset + kMaxAnswerLength);
    return answered([&] { return control().lines().text(positionAt(startOffset), control().lines().positionAt(end)); });
  }
  int characterCount() const override {
    return answered([&] { return clampedInt(control().lines().characterCount()); });
  }

  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                       int* endOffset) const override {
    return unitText(startOffset, endOffset, [&] { return unitAt(offset, boundary); });
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                           int* endOffset) const override {
    return unitText(startOffset, endOffset, [&] {
      const Unit at = unitAt(offset, boundary);
      return at.start == TextPosition{} ? Unit{at.start, at.start} : unitAt(offsetOf(at.start) - 1, boundary);
    });
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                          int* endOffset) const override {
    return unitText(startOffset, endOffset, [&] {
      const Unit at = unitAt(offset, boundary);
      return at.end == control().lines().end() ? Unit{at.end, at.end} : unitAt(offsetOf(at.end), boundary);
    });
  }

  QRect characterRect(int offset) const override {
    return answered([&] {
      const QRect rect = control().layout().characterRect(positionAt(offset));
      if (rect.isEmpty()) return QRect();
      return QRect(view()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    });
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint inside = view()->viewport()->mapFromGlobal(point);
    if (!view()->viewport()->rect().contains(inside)) return -1;
    int offset = -1;
    FailureGuard::run([&] { offset = offsetOf(control().layout().positionAtPoint(inside)); });
    return offset;
  }
  void scrollToSubstring(int startIndex, int endIndex) override {
    FailureGuard::run([&] {
      control().ensureVisible(positionAt(endIndex));
      control().ensureVisible(positionAt(startIndex));
    });
  }
  // One run a line's characters, and one its line break, all in the view's font, as a plain
  // text edit tells them.
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = -1;
    return answered([&] {
      const TextPosition at = positionAt(offset);
      const qsizetype length = control().lines().lineLength(at.line);
      const qsizetype lineStart = control().lines().offsetOf({at.line, 0});
      // At the text's end, the last line's run.
      const bool onBreak = at.column == length && (length == 0 || at != control().lines().end());
      const QString attributes = fontAttributes(view()->font());
      *startOffset = clampedInt(onBreak ? lineStart + length : lineStart);
      *endOffset = clampedInt(lineStart + length + (onBreak ? 1 : 0));
      return attributes;
    });
  }

  // The editable text interface.
  void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int startOffset, int endOffset, const QString& text) override {
    FailureGuard::run([&] { control().replaceText(positionAt(startOffset), positionAt(endOffset), text); });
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

  // The unit `find` finds, its ends and its text; a unit longer than an answer may be is told as
  // far as it may.
  template <typename Find>
  QString unitText(int* startOffset, int* endOffset, Find&& find) const {
    *startOffset = *endOffset = -1;
    return answered([&] {
      Unit unit = find();
      const qsizetype start = control().lines().offsetOf(unit.start);
      if (control().lines().offsetOf(unit.end) - start > kMaxAnswerLength) {
        unit.end = control().lines().positionAt(start + kMaxAnswerLength);
      }
      QString text = control().lines().text(unit.start, unit.end);
      *startOffset = offsetOf(unit.start);
      *endOffset = offsetOf(unit.end);
      return text;
    });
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
