#include "ui/group_box.h"

#include <qdrawutil.h>

#include <QPainter>
#include <QRegion>
#include <QStyle>

namespace quorvane::ui {

namespace {

// Space between the caption and the frame line on either side of it.
constexpr int kCaptionGap = 2;

}  // namespace

GroupBox::GroupBox(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

QRect GroupBox::frameBounds() const { return rect().adjusted(0, fontMetrics().height() / 2, 0, 0); }

// The caption starts half its height in from the frame's left edge.
QRect GroupBox::captionBounds() const {
  const int height = fontMetrics().height();
  const int width = fontMetrics().horizontalAdvance(title()) + 2 * kCaptionGap;
  return QRect(height / 2, 0, width, height);
}

// An etched frame like the bevel's, broken where the caption sits on its top line.
void GroupBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect caption = captionBounds();
  painter.setClipRegion(QRegion(rect()).subtracted(caption));
  qDrawShadeRect(&painter, frameBounds(), palette(), true, 1, 0);
  painter.setClipping(false);
  style()->drawItemText(&painter, caption, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), title(),
                        QPalette::WindowText);
}

}  // namespace quorvane::ui
