#pragma once

#include <QPoint>
#include <QRect>
#include <map>
#include <memory>
#include <optional>

#include "ui/results_view/composition.h"
#include "ui/results_view/editable_lines.h"
#include "ui/results_view/line_layout.h"
#include "ui/results_view/text_position.h"
#include "ui/results_view/text_viewport.h"

namespace quorvane::ui {

// The lines of a text as they stand in its viewport: the lines on screen (and the caret's) laid
// out on demand at the viewport's width (of a long line, only its pieces on screen), wrapping at word boundaries or,
// for a word wider than the viewport, anywhere; the first line shown and scrolling by lines; places to points and
// points to places. Points are in viewport coordinates.
class LinesLayout {
 public:
  // The first visual line on screen: a logical line and one of its wrapped lines.
  struct Top {
    qsizetype line = 0;
    int visualLine = 0;
    auto operator<=>(const Top&) const = default;
  };

  LinesLayout(const EditableLines& lines, TextViewport& viewport);

  LineLayout& layoutOf(qsizetype line) const;
  void dropLayouts() const;
  // Lets go of the layouts of the lines outside [first, end), except that of the caret at `caret`.
  void keepOnly(qsizetype first, qsizetype end, TextPosition caret) const;
  // Shows the text an input method composes at `at`, as the toolkit's layout of a block holds its
  // text being composed; a composition of no text shows none. The lines it leaves and goes to are
  // laid out afresh. Returns whether what shows changed.
  bool showComposition(TextPosition at, const Composition& composition);
  // A line's height on screen; the last one keeps the margin below it.
  qreal lineHeight(qsizetype line) const;
  // Room left free around the text, as a text document leaves it.
  static constexpr qreal kMargin = 4;

  Top top() const { return top_; }
  // How far the top visual line lies above the viewport's top, in the top line's own layout.
  qreal verticalOffset() const;
  // The viewport y of a line's top, if it starts within a few screens' height of the top line.
  std::optional<qreal> lineTop(qsizetype line) const;
  VisualLine visualLineOf(TextPosition position) const;
  qreal caretX(TextPosition position) const;
  // The viewport y of the visual line a place is on, or 0 when that lies far away.
  qreal visualLineTop(TextPosition position) const;

  // The rectangle of a caret at a place, at the input method's cursor where the text it composes
  // shows, and that of the character after a position; empty when that place lies more than a few
  // screens away.
  QRect caretRectAt(TextPosition position) const;
  // Where a place stands in its line's layout, which holds the text being composed; a caret where
  // that text shows stands at the input method's cursor in it.
  int layoutColumn(TextPosition position) const;
  QRect characterRect(TextPosition position) const;
  // The place nearest a point.
  TextPosition positionAtPoint(QPoint point) const;
  // A point measured from the top line's top, as a text edit places a triple click: scrolling
  // inside a line moves it, scrolling by whole lines does not.
  QPointF contentPoint(QPoint point) const;

  // Shows the first line, at the start of the scroll bar.
  void showFromStart();
  // Fits the scroll bar, and the top, to the text as it is laid out now.
  void updateScrollBar();
  // Follows the scroll bar to its value.
  void scrollToBarValue(int value);
  // Scrolls as little as possible to bring a place on screen.
  void ensureVisible(TextPosition position);
  // Scrolls a viewport's height up or down, as Page Up and Down do. Returns how far the caret,
  // kept at `caretY` on screen, may go: the y of the visual line it stops on.
  qreal scrollPage(bool down, qreal caretY);

 private:
  qsizetype lineCount() const { return lines_.lineCount(); }
  qreal offsetInLine(Top top) const;
  int barValueOf(Top top) const;
  void setTop(Top top);
  void scrollTo(Top top);

  const EditableLines& lines_;
  TextViewport& viewport_;
  TextPosition compositionAt_;
  Composition composition_;  // shown at compositionAt_ while it holds text
  Top top_;
  Top maxTop_;             // the top at the scroll bar's end
  qreal topFraction_ = 0;  // what scrolling left over whole pixels
  mutable std::map<qsizetype, std::unique_ptr<LineLayout>> layouts_;
  mutable int layoutWidth_ = -1;
};

}  // namespace quorvane::ui
