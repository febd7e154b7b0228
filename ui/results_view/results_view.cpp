// The results view's painting, scrolling, keys, input methods and the caret's blinking. Its mouse
// and context menu are in results_view_mouse.cpp.

#include "ui/results_view/results_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include "ui/results_view/results_view_accessible.h"

namespace quorvane::ui {

ResultsView::ResultsView(QWidget* parent) : QAbstractScrollArea(parent) {
  installResultsViewAccessibility();
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setAttribute(Qt::WA_KeyCompression);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  verticalScrollBar()->setSingleStep(1);
  setPlainText(QString());
}

ResultsView::~ResultsView() = default;

void ResultsView::setPlainText(const QString& text) {
  setSource(std::make_shared<StringListSource>(text.split(u'\n')));
}

QSize ResultsView::viewportSize() const { return viewport()->size(); }

bool ResultsView::viewportShown() const { return viewport()->isVisible(); }

void ResultsView::setScrollRange(int maximum, int pageStep) {
  QScrollBar* bar = verticalScrollBar();
  bar->setRange(0, maximum);
  bar->setPageStep(pageStep);
}

void ResultsView::setScrollValue(int value) { verticalScrollBar()->setValue(value); }

void ResultsView::repaintViewport() { viewport()->update(); }

// Painting.

void ResultsView::paintEvent(QPaintEvent* event) {
  const LinesLayout& layout = control_.layout();
  const EditableLines& lines = control_.lines();
  const TextPosition caret = control_.textCursorPosition();
  QPainter painter(viewport());
  const QRectF clip = event->rect();
  const auto [selectionStart, selectionEnd] = control_.selectionRange();
  const qreal bottom = viewport()->height();
  const bool caretVisible = caretShown_ && hasFocus();
  qreal y = -layout.verticalOffset();
  const qsizetype top = layout.top().line;
  qsizetype line = top;
  for (; line < lines.lineCount() && y < bottom; ++line) {
    const LineLayout& lineLayout = layout.layoutOf(line);
    QList<QTextLayout::FormatRange> selections;
    if (control_.hasSelection() && line >= selectionStart.line && line <= selectionEnd.line) {
      const qsizetype from = line == selectionStart.line ? selectionStart.column : 0;
      // A selected line break shows as a selected space after the line.
      const qsizetype to = line == selectionEnd.line ? selectionEnd.column : lines.lineLength(line) + 1;
      QTextLayout::FormatRange range;
      range.start = clampedInt(from);
      range.length = clampedInt(to - from);
      range.format.setBackground(palette().brush(QPalette::Highlight));
      range.format.setForeground(palette().brush(QPalette::HighlightedText));
      selections.push_back(range);
    }
    const QPointF origin(LinesLayout::kMargin, y);
    lineLayout.draw(&painter, origin, selections, clip);
    if (caretVisible && line == caret.line && !control_.composition().caretHidden) {
      lineLayout.drawCursor(&painter, origin, layout.layoutColumn(caret));
    }
    if (dropCaret_ && line == dropCaret_->line)
      lineLayout.drawCursor(&painter, origin, layout.layoutColumn(*dropCaret_));
    y += layout.lineHeight(line);
  }
  // Only what is on screen, and the caret's line, stay laid out.
  layout.keepOnly(top, line, caret);
}

void ResultsView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  control_.layout().dropLayouts();
  control_.layout().updateScrollBar();
}

void ResultsView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    control_.layout().dropLayouts();
    control_.layout().updateScrollBar();
    viewport()->update();
  }
}

void ResultsView::scrollContentsBy(int, int) {
  control_.layout().scrollToBarValue(verticalScrollBar()->value());
  viewport()->update();
}

// Keys and input methods.

// The keys the view acts on are no shortcuts of the window while the view has the focus.
bool ResultsView::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride && TextControl::takesKey(static_cast<const QKeyEvent&>(*event))) {
    event->accept();
    return true;
  }
  return QAbstractScrollArea::event(event);
}

// A key the control does not act on, such as Ctrl, Alt or Meta with Up or Down, goes on to the
// window: like the toolkit's edit, the view does not scroll for it.
void ResultsView::keyPressEvent(QKeyEvent* event) {
  if (!control_.keyPress(*event)) {
    event->ignore();
    return;
  }
  event->accept();
  restartBlinking();
}

void ResultsView::inputMethodEvent(QInputMethodEvent* event) {
  control_.inputMethodEvent(*event);
  event->accept();
}

QVariant ResultsView::inputMethodQuery(Qt::InputMethodQuery query) const { return inputMethodQuery(query, {}); }

QVariant ResultsView::inputMethodQuery(Qt::InputMethodQuery query, const QVariant& argument) const {
  const QVariant answer = control_.inputMethodQuery(query, argument);
  return answer.isValid() ? answer : QAbstractScrollArea::inputMethodQuery(query);
}

// The caret blinks while the view has the focus.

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
  } else if (event->timerId() == autoScrollTimer_.timerId()) {
    autoScroll();
  } else {
    QAbstractScrollArea::timerEvent(event);
  }
}

}  // namespace quorvane::ui
