#pragma once

#include <QFont>
#include <QRect>

namespace quorvane {

// The main window is designed in pixels for 96 pixels per inch and a text height of 14 pixels.
// When its font is taller or shorter, every edge and every control's own font grow or shrink by
// the same factor, so that no caption is clipped whatever font the machine has.
class DesignScale {
 public:
  // Verdana 12 pixels, or the platform's sans-serif where Verdana is missing, its height
  // multiplied by the screen's pixels per inch / 96.
  static QFont windowFont(double dotsPerInch);

  DesignScale(const QFont& windowFont, double dotsPerInch);

  // An edge's design position, scaled and rounded.
  int edge(int designPosition) const;
  // The distance between two scaled edges.
  int span(int from, int to) const { return edge(to) - edge(from); }
  // A design rectangle with each of its edges scaled.
  QRect rect(int left, int top, int width, int height) const;

  // The window's font at another design pixel height, scaled through its size in points.
  QFont ownFont(int designPixelHeight) const;

 private:
  QFont windowFont_;
  double dotsPerInch_;
  double factor_;
};

}  // namespace quorvane
