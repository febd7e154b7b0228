/*
 * Draws a label's caption first and then up to two one-pixel bevels over it, with contents margins
 * set once in the constructor to keep the text clear of both.
 */
#include "ui/panel.h"

#include <qdrawutil.h>

#include <QPainter>

namespace quorvane::ui {

namespace {

constexpr int kCaptionIndent = 2;

int widthOf(Panel::Bevel bevel) { return bevel == Panel::Bevel::None ? 0 : 1; }

void drawBevel(QPainter& painter, const QRect& rect, const QPalette& palette, Panel::Bevel bevel) {
  if (bevel == Panel::Bevel::None) return;
  qDrawShadeRect(&painter, rect, palette, bevel == Panel::Bevel::Lowered, 1, 0);
}

}  // namespace

Panel::Panel(Bevel outer, Bevel inner, QWidget* parent) : QLabel(parent), outer_(outer), inner_(inner) {
  const int border = widthOf(outer) + widthOf(inner);
  // With both bevels present the border is 2, so the caption starts 4 pixels from the left and 2
  // from the other edges.
  setContentsMargins(border + kCaptionIndent, border, border, border);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void Panel::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  QPainter painter(this);
  drawBevel(painter, rect(), palette(), outer_);
  // Without an outer bevel this is 0, and the inner one is drawn at the panel's very edge.
  const int outerWidth = widthOf(outer_);
  drawBevel(painter, rect().adjusted(outerWidth, outerWidth, -outerWidth, -outerWidth), palette(), inner_);
}

}  // namespace quorvane::ui
