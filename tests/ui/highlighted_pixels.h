#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include "ui/results_view/results_view.h"

namespace quorvane::test {

// How many pixels of a viewport's rectangle show the selection's highlight.
inline int highlightedPixels(ui::ResultsView& view, QRect rect) {
  const QImage image = view.viewport()->grab().toImage();
  const QColor highlight = view.palette().color(QPalette::Highlight);
  int count = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) count += image.pixelColor(x, y) == highlight ? 1 : 0;
  }
  return count;
}

}  // namespace quorvane::test
