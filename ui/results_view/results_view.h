#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPoint>
#include <memory>
#include <optional>

#include "ui/line_source.h"
#include "ui/results_view/text_control.h"
#include "ui/results_view/text_viewport.h"

class QMenu;

namespace quorvane::ui {

// An editable multi-line plain text whose cost follows what is on screen, not the number of its
// lines: it reads its lines from a LineSource as it lays them out and keeps the user's edits
// over them. Long lines wrap at the area's width. The vertical scroll bar counts logical lines.
// To a person and to a screen reader it behaves as a plain text edit does: caret, selection,
// editing with undo, clipboard, context menu; Tab leaves it and Shift+Tab goes back.
//
// The widget turns events into commands of its TextControl, which holds the text, the caret and
// the selection, and paints the lines the control's LinesLayout has laid out.
class ResultsView : public QAbstractScrollArea, private TextViewport {
  Q_OBJECT

 public:
  explicit ResultsView(QWidget* parent = nullptr);
  ~ResultsView() override;

  // Replaces the whole text with the source's lines: drops the user's edits and undo history,
  // puts the caret at the start, shows the first line, repaints once. Cost independent of
  // lineCount().
  void setSource(std::shared_ptr<const LineSource> source) { control_.setSource(std::move(source)); }
  // A source holding these lines (split at '\n').
  void setPlainText(const QString& text);

  qsizetype lineCount() const { return control_.lines().lineCount(); }
  QString lineText(qsizetype index) const { return control_.lines().line(index); }
  QString toPlainText() const { return control_.toPlainText(); }
  // The whole text's characters, a line break counting one.
  qsizetype characterCount() const { return control_.lines().characterCount(); }
  // The caret's rectangle in viewport coordinates; empty when the caret lies more than a few
  // screens away.
  QRect cursorRect() const { return control_.layout().caretRectAt(control_.textCursorPosition()); }

  TextControl& control() { return control_; }
  const TextControl& control() const { return control_; }

  QMenu* createStandardContextMenu();

  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  // The same with what an input method may ask it with: a point, or how much text it wants.
  Q_INVOKABLE QVariant inputMethodQuery(Qt::InputMethodQuery query, const QVariant& argument) const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // The viewport, as the control and its layout see it.
  QSize viewportSize() const override;
  bool viewportShown() const override;
  QFont textFont() const override { return font(); }
  void setScrollRange(int maximum, int pageStep) override;
  void setScrollValue(int value) override;
  void repaintViewport() override;

  void restartBlinking();
  void startDrag();
  void autoScroll();

  TextControl control_{this, *this};

  QBasicTimer blinkTimer_;
  bool caretShown_ = true;

  // A press on the selection may start dragging it; without a drag, its release places the caret.
  bool mightStartDrag_ = false;
  QPoint dragStart_;
  QBasicTimer tripleClickTimer_;
  QPointF tripleClickPoint_;
  QBasicTimer autoScrollTimer_;
  QPoint dragPoint_;                       // where the pointer was last seen while selecting by mouse
  std::optional<TextPosition> dropCaret_;  // where dragged text would go in, while it is over the view
};

}  // namespace quorvane::ui
