#include "ui/results_view/lines_layout.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane::ui {

LinesLayout::LinesLayout(const EditableLines& lines, TextViewport& viewport) : lines_(lines), viewport_(viewport) {}

// Layouts.

LineLayout& LinesLayout::layoutOf(qsizetype line) const {
  const int width = viewport_.viewportSize().width();
  if (width != layoutWidth_) dropLayouts();
  layoutWidth_ = width;
  std::unique_ptr<LineLayout>& layout = layouts_[line];
  if (layout) return *layout;
  // A viewport not sized yet wraps nothing.
  const qreal available = width > 0 ? std::max<qreal>(width - 2 * kMargin, 0) : qreal(std::numeric_limits<int>::max());
  const bool composing = line == compositionAt_.line && !composition_.text.isEmpty();
  layout = std::make_unique<LineLayout>(lines_.line(line), viewport_.textFont(), available,
                                        composing ? clampedInt(compositionAt_.column) : -1,
                                        composing ? composition_.text : QString());
  return *layout;
}

void LinesLayout::dropLayouts() const { layouts_.clear(); }

void LinesLayout::keepOnly(qsizetype first, qsizetype end, TextPosition caret) const {
  std::erase_if(layouts_, [&](const auto& entry) {
    return (entry.first < first || entry.first >= end) && entry.first != caret.line;
  });
  // Of a long line, only the pieces on screen and the caret's stay laid out.
  const qreal height = viewport_.viewportSize().height();
  for (const auto& [line, layout] : layouts_) {
    const qreal top = lineTop(line).value_or(-std::numeric_limits<qreal>::infinity());
    layout->keepOnly(-top, height - top, line == caret.line ? layoutColumn(caret) : -1);
  }
}

bool LinesLayout::showComposition(TextPosition at, const Composition& composition) {
  const bool shown = !composition_.text.isEmpty();
  if (!shown && composition.text.isEmpty()) return false;
  if (shown && at == compositionAt_ && composition == composition_) return false;
  if (shown) layouts_.erase(compositionAt_.line);
  layouts_.erase(at.line);
  compositionAt_ = at;
  composition_ = composition;
  return true;
}

qreal LinesLayout::lineHeight(qsizetype line) const {
  return layoutOf(line).height() + (line == lineCount() - 1 ? kMargin : 0);
}

// How far the top visual line lies below the top of its logical line, as the text's own layout
// places it; at the very top the margin above the text counts against it.
qreal LinesLayout::offsetInLine(Top top) const {
  if (top.visualLine > 0) return layoutOf(top.line).lineAt(top.visualLine - 1).naturalTextRect().bottom();
  return top.line == 0 ? -kMargin : 0;
}

qreal LinesLayout::verticalOffset() const { return offsetInLine(top_) + topFraction_; }

std::optional<qreal> LinesLayout::lineTop(qsizetype line) const {
  // Far enough for a page's move of the caret and of the view together.
  const qreal reach = 3 * viewport_.viewportSize().height();
  qreal y = -verticalOffset();
  for (qsizetype at = top_.line; at < line; ++at) {
    if (y > reach) return std::nullopt;
    y += lineHeight(at);
  }
  for (qsizetype at = top_.line; at > line; --at) {
    if (y < -reach) return std::nullopt;
    y -= lineHeight(at - 1);
  }
  return y;
}

VisualLine LinesLayout::visualLineOf(TextPosition position) const {
  return layoutOf(position.line).lineForTextPosition(clampedInt(position.column));
}

qreal LinesLayout::caretX(TextPosition position) const {
  return visualLineOf(position).cursorToX(clampedInt(position.column));
}

qreal LinesLayout::visualLineTop(TextPosition position) const {
  const std::optional<qreal> top = lineTop(position.line);
  return top ? *top + visualLineOf(position).y() : 0;
}

// Rounded first and then moved by the whole pixels of the scroll, as a plain text edit reports it.
QRect LinesLayout::caretRectAt(TextPosition position) const {
  const std::optional<qreal> top = lineTop(position.line);
  if (!top) return {};
  const int column = layoutColumn(position);
  const VisualLine visual = layoutOf(position.line).lineForTextPosition(column);
  const qreal offset = verticalOffset();
  const QRectF rect(kMargin + visual.cursorToX(column), *top + offset + visual.y(), 1, visual.height());
  return rect.toRect().translated(0, -static_cast<int>(offset));
}

int LinesLayout::layoutColumn(TextPosition position) const {
  const int column = clampedInt(position.column);
  if (position.line != compositionAt_.line || composition_.text.isEmpty() || position.column < compositionAt_.column)
    return column;
  return column +
         (position.column == compositionAt_.column ? composition_.cursor : clampedInt(composition_.text.size()));
}

QRect LinesLayout::characterRect(TextPosition position) const {
  const std::optional<qreal> top = lineTop(position.line);
  if (!top) return {};
  const VisualLine visual = visualLineOf(position);
  const int column = clampedInt(position.column);
  const qreal left = visual.cursorToX(column);
  const bool onThisLine = column < visual.textStart() + visual.textLength();
  const qreal right =
      onThisLine ? visual.cursorToX(column + 1) : left + QFontMetrics(viewport_.textFont()).horizontalAdvance(u' ');
  return QRectF(kMargin + std::min(left, right), *top + visual.y(), std::abs(right - left), visual.height()).toRect();
}

QPointF LinesLayout::contentPoint(QPoint point) const { return QPointF(point) + QPointF(0, verticalOffset()); }

// A point is moved by the scroll and then rounded to whole pixels, as a plain text edit does it.
TextPosition LinesLayout::positionAtPoint(QPoint point) const {
  // Measured from the top line's top.
  const qreal target = std::round(point.y() + verticalOffset());
  qsizetype line = top_.line;
  qreal y = 0;
  while (line + 1 < lineCount() && y + lineHeight(line) <= target) y += lineHeight(line++);
  while (line > 0 && y > target) y -= lineHeight(--line);
  const LineLayout& layout = layoutOf(line);
  const QPointF inside(point.x() - kMargin, target - y);
  // Below every visual line, the end of the last; above one, its start.
  const int index = layout.firstLineBelow(inside.y(), LineLayout::Edge::Bottom);
  int column = 0;
  if (index == layout.lineCount()) {
    const VisualLine last = layout.lineAt(index - 1);
    column = last.textStart() + last.textLength();
  } else if (const VisualLine visual = layout.lineAt(index); visual.naturalTextRect().top() > inside.y()) {
    column = visual.textStart();
  } else {
    column = visual.xToCursor(inside.x());
  }
  return {line, std::min<qsizetype>(column, lines_.lineLength(line))};
}

// Scrolling.

void LinesLayout::showFromStart() {
  top_ = {};
  topFraction_ = 0;
  updateScrollBar();
  viewport_.setScrollValue(0);
}

// The scroll bar counts logical lines. At its end the text's last lines fill the viewport as far
// as whole visual lines go, so that the top may lie inside a wrapped line: that top is one more
// step of the bar.
void LinesLayout::updateScrollBar() {
  const qreal visible = viewport_.viewportSize().height() - kMargin - 1;
  qreal y = 0;
  qsizetype wholeLines = 0;
  maxTop_ = {};
  for (qsizetype line = lineCount() - 1; line >= 0; --line) {
    y += lineHeight(line);
    if (y > visible) {
      const LineLayout& layout = layoutOf(line);
      const int below = layout.firstLineBelow(y - visible, LineLayout::Edge::Top);
      const bool fits = below < layout.lineCount();
      const int visualLine = std::min(below, layout.lineCount() - 1);
      maxTop_ = fits || line + 1 == lineCount() ? Top{line, visualLine} : Top{line + 1, 0};
      break;
    }
    ++wholeLines;
  }
  // Where an edit took away the visual line on top, the top stays as many visual lines down from
  // the start of its line, in the lines after it, with no part of a pixel left over.
  const bool topGone = top_.line >= lineCount() || top_.visualLine >= layoutOf(top_.line).lineCount();
  if (topGone) {
    Top top = top_;
    while (top.line < lineCount() && top.visualLine >= layoutOf(top.line).lineCount()) {
      top.visualLine -= layoutOf(top.line).lineCount();
      ++top.line;
    }
    if (top.line >= lineCount()) top = {lineCount() - 1, layoutOf(lineCount() - 1).lineCount() - 1};
    top_ = std::min(maxTop_, top);
    topFraction_ = 0;
  }
  viewport_.setScrollRange(barValueOf(maxTop_), clampedInt(std::max<qsizetype>(wholeLines, 1)));
  if (top_ > maxTop_) {
    setTop(maxTop_);
  } else if (topGone) {
    setTop(top_);
  }
}

int LinesLayout::barValueOf(Top top) const {
  return clampedInt(top.line + (top.visualLine > 0 && top == maxTop_ ? 1 : 0));
}

void LinesLayout::setTop(Top top) {
  scrollTo(top);
  viewport_.setScrollValue(barValueOf(top_));
}

// The view scrolls by whole pixels, as a plain text edit does: what a move leaves over a whole
// pixel, rounded towards no move, stays in the new top line's offset; a hidden view keeps none.
void LinesLayout::scrollTo(Top top) {
  top.line = std::clamp<qsizetype>(top.line, 0, lineCount() - 1);
  top = std::min(top, maxTop_);
  if (top == top_) return;
  const qreal rest = verticalOffset() - offsetInLine(top);
  topFraction_ = viewport_.viewportShown() ? rest - (top > top_ ? std::ceil(rest) : std::floor(rest)) : 0;
  top_ = top;
  viewport_.repaintViewport();
}

void LinesLayout::scrollToBarValue(int value) {
  if (value != barValueOf(top_)) scrollTo(value > maxTop_.line ? maxTop_ : Top{value, 0});
}

// Brings a place on screen: one above the viewport becomes the top line, one below it the
// bottom one, scrolling inside a line taller than the viewport when it must.
void LinesLayout::ensureVisible(TextPosition position) {
  const VisualLine visual = visualLineOf(position);
  const qreal height = viewport_.viewportSize().height();
  if (position.line < top_.line || (position.line == top_.line && visual.lineNumber() < top_.visualLine)) {
    setTop({position.line, visual.lineNumber()});
    return;
  }
  const std::optional<qreal> top = lineTop(position.line);
  if (top && *top + visual.naturalTextRect().bottom() < height) {
    if (*top + visual.y() < 0) setTop({position.line, visual.lineNumber()});
    return;
  }
  qreal bottom = visual.naturalTextRect().bottom();
  qsizetype line = position.line;
  qsizetype below = line;
  while (bottom < height && line > 0) {
    below = line;
    bottom += lineHeight(--line);
  }
  const LineLayout& layout = layoutOf(line);
  const qreal offset = offsetInLine({line, 0});
  const int visualLine = layout.firstLineBelow(bottom - offset - height, LineLayout::Edge::Top);
  if (visualLine >= layout.lineCount()) {
    setTop({below, 0});
  } else {
    setTop({line, visualLine});
  }
}

// All heights here are in viewport coordinates.
qreal LinesLayout::scrollPage(bool down, qreal caretY) {
  qreal lastY = caretY;
  const qreal visibleTop = verticalOffset();
  const qreal height = viewport_.viewportSize().height();
  qsizetype line = top_.line;
  qreal h = 0;
  int visualLine = 0;
  if (down) {
    const qreal visibleBottom = visibleTop + height;
    bool atEnd = false;
    while (h + lineHeight(line) <= visibleBottom) {
      if (line + 1 >= lineCount()) {
        atEnd = true;
        lastY = visibleBottom;
        break;
      }
      h += lineHeight(line++);
    }
    if (!atEnd) {
      // The first visual line that did not fit wholly becomes the top.
      const LineLayout& layout = layoutOf(line);
      visualLine = std::min(layout.firstLineBelow(visibleBottom - h, LineLayout::Edge::Bottom), layout.lineCount() - 1);
      setTop({line, visualLine});
    }
  } else {
    const qreal previousTop = visibleTop - height;
    while (h >= previousTop) {
      if (line == 0) {
        // Already at the top: the caret goes to the first line.
        if (top_.line == 0 && top_.visualLine == 0) lastY = 0;
        break;
      }
      h -= lineHeight(--line);
    }
    const LineLayout& layout = layoutOf(line);
    visualLine = layout.firstLineBelow(previousTop - h, LineLayout::Edge::Top);
    if (visualLine == layout.lineCount()) {
      if (line + 1 < lineCount() && line + 1 != top_.line) {
        ++line;
        visualLine = 0;
      } else {
        --visualLine;
      }
    }
    setTop({line, visualLine});
  }
  return lastY;
}

}  // namespace quorvane::ui
