// The results view's text, layout, painting and scrolling. Its edits and keys are in
// results_view_editing.cpp, its mouse in results_view_mouse.cpp, its caret movement in
// results_view_movement.cpp, the caret's blinking and notices in results_view_caret.cpp.

#include "ui/results_view.h"

#include <QAccessible>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/results_view_accessible.h"

namespace quorvane::ui {

namespace {

// Room left free around the text, as a text document leaves it.
constexpr qreal kDocumentMargin = 4;

}  // namespace

ResultsView::ResultsView(QWidget* parent) : QAbstractScrollArea(parent) {
  installResultsViewAccessibility();
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setAttribute(Qt::WA_KeyCompression);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  verticalScrollBar()->setSingleStep(1);
  setPlainText(QString());
}

ResultsView::~ResultsView() = default;

void ResultsView::setSource(std::shared_ptr<const LineSource> source) {
  lines_.reset(std::move(source));
  history_.clear();
  clickedWord_.reset();
  clickedLine_.reset();
  dropLayouts();
  const TextPosition oldCaret = caret_;
  const TextPosition oldAnchor = anchor_;
  caret_ = anchor_ = {};
  caretGoalX_.reset();
  preedit_.clear();
  top_ = {};
  topFraction_ = 0;
  updateScrollBar();
  verticalScrollBar()->setValue(0);
  viewport()->update();
  if (notices_->listening()) {
    QAccessibleTextUpdateEvent update(this, 0, QString(), QString());
    notices_->send(update);
  }
  emit textChanged();
  caretMoved(oldCaret, oldAnchor);
}

void ResultsView::setPlainText(const QString& text) {
  setSource(std::make_shared<StringListSource>(text.split(u'\n')));
}

QString ResultsView::toPlainText() const { return lines_.text({}, lines_.end()); }

std::pair<TextPosition, TextPosition> ResultsView::selectionRange() const { return std::minmax(caret_, anchor_); }

QString ResultsView::selectedText() const {
  const auto [from, to] = selectionRange();
  return lines_.text(from, to);
}

void ResultsView::setTextCursorPosition(TextPosition position, bool select) {
  moveCaret(position, select ? Move::Keep : Move::Anchor);
}

void ResultsView::setSelection(TextPosition anchor, TextPosition caret) {
  placeCaret(anchor, caret);
  ensureCaretVisible();
}

void ResultsView::placeCaret(TextPosition anchor, TextPosition caret) {
  const TextPosition oldCaret = caret_;
  const TextPosition oldAnchor = anchor_;
  anchor_ = anchor;
  caret_ = caret;
  caretGoalX_.reset();
  caretMoved(oldCaret, oldAnchor);
}

// Unlike other selections, selecting everything leaves the view where it is, and Page Up and
// Down go on from where the caret was on screen before.
void ResultsView::selectAll() {
  const std::optional<qreal> pageCaretY = pageCaretY_;
  placeCaret({}, lines_.end());
  pageCaretY_ = pageCaretY;
}

// Layouts.

qreal ResultsView::margin() const { return kDocumentMargin; }

QTextLayout& ResultsView::layoutOf(qsizetype line) const {
  const int width = viewport()->width();
  if (width != layoutWidth_) dropLayouts();
  layoutWidth_ = width;
  std::unique_ptr<QTextLayout>& layout = layouts_[line];
  if (layout) return *layout;
  layout = std::make_unique<QTextLayout>(lines_.line(line), font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout->setTextOption(option);
  layout->setCacheEnabled(true);
  if (line == caret_.line && !preedit_.isEmpty()) layout->setPreeditArea(clampedInt(caret_.column), preedit_);
  // A viewport not sized yet wraps nothing.
  const qreal available = width > 0 ? std::max<qreal>(width - 2 * margin(), 0) : qreal(std::numeric_limits<int>::max());
  layout->beginLayout();
  qreal y = 0;
  for (QTextLine visual = layout->createLine(); visual.isValid(); visual = layout->createLine()) {
    visual.setLeadingIncluded(true);
    visual.setLineWidth(available);
    visual.setPosition({0, y});
    y += visual.height();
    if (visual.leading() < 0) y += std::ceil(visual.leading());
  }
  layout->endLayout();
  return *layout;
}

void ResultsView::dropLayouts() const { layouts_.clear(); }

// A line's height on screen; the last one keeps the margin below it.
qreal ResultsView::lineHeight(qsizetype line) const {
  const QTextLayout& layout = layoutOf(line);
  const QTextLine last = layout.lineAt(layout.lineCount() - 1);
  return last.y() + last.height() + (line == lineCount() - 1 ? margin() : 0);
}

// How far the top visual line lies below the top of its logical line, as the text's own layout
// places it; at the very top the margin above the text counts against it.
qreal ResultsView::offsetInLine(Top top) const {
  if (top.visualLine > 0) return layoutOf(top.line).lineAt(top.visualLine - 1).naturalTextRect().bottom();
  return top.line == 0 ? -margin() : 0;
}

qreal ResultsView::verticalOffset() const { return offsetInLine(top_) + topFraction_; }

std::optional<qreal> ResultsView::lineTop(qsizetype line) const {
  // Far enough for a page's move of the caret and of the view together.
  const qreal reach = 3 * viewport()->height();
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

QTextLine ResultsView::visualLineOf(TextPosition position) const {
  return layoutOf(position.line).lineForTextPosition(clampedInt(position.column));
}

qreal ResultsView::caretX(TextPosition position) const {
  return visualLineOf(position).cursorToX(clampedInt(position.column));
}

// Rounded first and then moved by the whole pixels of the scroll, as a plain text edit reports it.
QRect ResultsView::cursorRect() const {
  const std::optional<qreal> top = lineTop(caret_.line);
  if (!top) return {};
  const QTextLine visual = visualLineOf(caret_);
  const qreal offset = verticalOffset();
  const QRectF rect(margin() + visual.cursorToX(clampedInt(caret_.column)), *top + offset + visual.y(), 1,
                    visual.height());
  return rect.toRect().translated(0, -static_cast<int>(offset));
}

QRect ResultsView::characterRect(TextPosition position) const {
  const std::optional<qreal> top = lineTop(position.line);
  if (!top) return {};
  const QTextLine visual = visualLineOf(position);
  const int column = clampedInt(position.column);
  const qreal left = visual.cursorToX(column);
  const bool onThisLine = column < visual.textStart() + visual.textLength();
  const qreal right = onThisLine ? visual.cursorToX(column + 1) : left + fontMetrics().horizontalAdvance(u' ');
  return QRectF(margin() + std::min(left, right), *top + visual.y(), std::abs(right - left), visual.height()).toRect();
}

// A point is moved by the scroll and then rounded to whole pixels, as a plain text edit does it.
TextPosition ResultsView::positionAtPoint(QPoint point) const {
  // Measured from the top line's top.
  const qreal target = std::round(point.y() + verticalOffset());
  qsizetype line = top_.line;
  qreal y = 0;
  while (line + 1 < lineCount() && y + lineHeight(line) <= target) y += lineHeight(line++);
  while (line > 0 && y > target) y -= lineHeight(--line);
  const QTextLayout& layout = layoutOf(line);
  const QPointF inside(point.x() - margin(), target - y);
  int column = 0;
  for (int index = 0; index < layout.lineCount(); ++index) {
    const QTextLine visual = layout.lineAt(index);
    const QRectF rect = visual.naturalTextRect();
    if (rect.top() > inside.y()) {
      column = std::min(column, visual.textStart());
    } else if (rect.bottom() <= inside.y()) {
      column = std::max(column, visual.textStart() + visual.textLength());
    } else {
      column = visual.xToCursor(inside.x());
      break;
    }
  }
  return {line, std::min<qsizetype>(column, lines_.lineLength(line))};
}

// Painting.

void ResultsView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRectF clip = event->rect();
  const auto [selectionStart, selectionEnd] = selectionRange();
  const qreal bottom = viewport()->height();
  const bool caretVisible = caretShown_ && hasFocus();
  qreal y = -verticalOffset();
  qsizetype line = top_.line;
  for (; line < lineCount() && y < bottom; ++line) {
    QTextLayout& layout = layoutOf(line);
    QList<QTextLayout::FormatRange> selections;
    if (hasSelection() && line >= selectionStart.line && line <= selectionEnd.line) {
      const qsizetype from = line == selectionStart.line ? selectionStart.column : 0;
      // A selected line break shows as a selected space after the line.
      const qsizetype to = line == selectionEnd.line ? selectionEnd.column : lines_.lineLength(line) + 1;
      QTextLayout::FormatRange range;
      range.start = clampedInt(from);
      range.length = clampedInt(to - from);
      range.format.setBackground(palette().brush(QPalette::Highlight));
      range.format.setForeground(palette().brush(QPalette::HighlightedText));
      selections.push_back(range);
    }
    const QPointF origin(margin(), y);
    layout.draw(&painter, origin, selections, clip);
    if (caretVisible && line == caret_.line) {
      layout.drawCursor(&painter, origin, clampedInt(caret_.column + (preedit_.isEmpty() ? 0 : preedit_.size())));
    }
    y += lineHeight(line);
  }
  // Only what is on screen, and the caret's line, stay laid out.
  std::erase_if(layouts_, [&](const auto& entry) {
    return (entry.first < top_.line || entry.first >= line) && entry.first != caret_.line;
  });
}

void ResultsView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  dropLayouts();
  updateScrollBar();
}

void ResultsView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    dropLayouts();
    updateScrollBar();
    viewport()->update();
  }
}

// Scrolling.

// The scroll bar counts logical lines. At its end the text's last lines fill the viewport as far
// as whole visual lines go, so that the top may lie inside a wrapped line: that top is one more
// step of the bar.
void ResultsView::updateScrollBar() {
  const qreal visible = viewport()->height() - margin() - 1;
  qreal y = 0;
  qsizetype wholeLines = 0;
  maxTop_ = {};
  for (qsizetype line = lineCount() - 1; line >= 0; --line) {
    y += lineHeight(line);
    if (y > visible) {
      const QTextLayout& layout = layoutOf(line);
      int visualLine = 0;
      while (visualLine < layout.lineCount() - 1 && layout.lineAt(visualLine).naturalTextRect().top() < y - visible) {
        ++visualLine;
      }
      const bool fits = layout.lineAt(visualLine).naturalTextRect().top() >= y - visible;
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
  QScrollBar* bar = verticalScrollBar();
  bar->setRange(0, barValueOf(maxTop_));
  bar->setPageStep(clampedInt(std::max<qsizetype>(wholeLines, 1)));
  if (top_ > maxTop_) {
    setTop(maxTop_);
  } else if (topGone) {
    setTop(top_);
  }
}

int ResultsView::barValueOf(Top top) const {
  return clampedInt(top.line + (top.visualLine > 0 && top == maxTop_ ? 1 : 0));
}

void ResultsView::setTop(Top top) {
  scrollTo(top);
  verticalScrollBar()->setValue(barValueOf(top_));
}

// The view scrolls by whole pixels, as a plain text edit does: what a move leaves over a whole
// pixel, rounded towards no move, stays in the new top line's offset; a hidden view keeps none.
void ResultsView::scrollTo(Top top) {
  top.line = std::clamp<qsizetype>(top.line, 0, lineCount() - 1);
  top = std::min(top, maxTop_);
  if (top == top_) return;
  const qreal rest = verticalOffset() - offsetInLine(top);
  topFraction_ = viewport()->isVisible() ? rest - (top > top_ ? std::ceil(rest) : std::floor(rest)) : 0;
  top_ = top;
  viewport()->update();
}

void ResultsView::scrollContentsBy(int, int) {
  const qsizetype value = verticalScrollBar()->value();
  if (value != barValueOf(top_)) scrollTo(value > maxTop_.line ? maxTop_ : Top{value, 0});
  viewport()->update();
}

// Brings a place on screen: one above the viewport becomes the top line, one below it the
// bottom one, scrolling inside a line taller than the viewport when it must.
void ResultsView::ensureVisible(TextPosition position) {
  const QTextLine visual = visualLineOf(position);
  const qreal height = viewport()->height();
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
  const QTextLayout& layout = layoutOf(line);
  const qreal offset = offsetInLine({line, 0});
  int visualLine = 0;
  while (visualLine < layout.lineCount() &&
         bottom - offset - layout.lineAt(visualLine).naturalTextRect().top() > height) {
    ++visualLine;
  }
  if (visualLine >= layout.lineCount()) {
    setTop({below, 0});
  } else {
    setTop({line, visualLine});
  }
}

// Page Up and Down scroll by a viewport's height and move the caret as far, keeping its place
// on screen while paging goes on. All heights here are in viewport coordinates.
void ResultsView::pageUpDown(bool down, Move move) {
  ensureCaretVisible();
  const auto caretY = [this](TextPosition position) -> qreal {
    const std::optional<qreal> top = lineTop(position.line);
    return top ? *top + visualLineOf(position).y() : 0;
  };
  const qreal keptY = pageCaretY_ ? *pageCaretY_ : caretY(caret_);
  qreal lastY = keptY;
  const qreal visibleTop = verticalOffset();
  const qreal height = viewport()->height();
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
      const QTextLayout& layout = layoutOf(line);
      const qreal diff = visibleBottom - h;
      while (visualLine < layout.lineCount() - 1 && layout.lineAt(visualLine).naturalTextRect().bottom() <= diff) {
        ++visualLine;
      }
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
    const QTextLayout& layout = layoutOf(line);
    const qreal diff = previousTop - h;
    while (visualLine < layout.lineCount() && layout.lineAt(visualLine).naturalTextRect().top() < diff) ++visualLine;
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
  if (!caretGoalX_) caretGoalX_ = caretX(caret_);
  // A caret with no line to move to keeps its selection too. Past the end of a visual line that
  // wraps without a space the caret lands on the next one's start, and there it stays.
  std::optional<TextPosition> caret;
  while (const std::optional<TextPosition> next = visualLineUpDown(caret ? *caret : caret_, down)) {
    const bool stays = *next == (caret ? *caret : caret_);
    caret = next;
    if (stays) break;
    const qreal y = caretY(*caret);
    if (down ? y >= lastY : y <= lastY) break;
  }
  if (caret) moveCaret(*caret, move, true);
  pageCaretY_ = keptY;
}

}  // namespace quorvane::ui
