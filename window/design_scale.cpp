/*
 * Takes one factor from the font's measured text height and multiplies design pixels by it: a
 * height of 21 gives 21 / 14 = 1.5. Widths and heights come from the distance between scaled
 * edges.
 */
#include "window/design_scale.h"

#include <QFontMetrics>
#include <cmath>

namespace quorvane {

namespace {

constexpr double kDesignDotsPerInch = 96.0;
constexpr int kDesignTextHeight = 14;
constexpr int kDesignFontPixels = 12;
constexpr double kPointsPerInch = 72.0;

int rounded(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

QFont DesignScale::windowFont(double dotsPerInch) {
  QFont font(QStringLiteral("Verdana"));
  font.setStyleHint(QFont::SansSerif);
  font.setWeight(QFont::Normal);
  font.setPixelSize(rounded(kDesignFontPixels * dotsPerInch / kDesignDotsPerInch));
  return font;
}

DesignScale::DesignScale(const QFont& windowFont, double dotsPerInch)
    : windowFont_(windowFont), dotsPerInch_(dotsPerInch) {
  const int textHeight = QFontMetrics(windowFont).height();
  factor_ = textHeight == kDesignTextHeight ? 1.0 : double(textHeight) / kDesignTextHeight;
}

int DesignScale::edge(int designPosition) const { return rounded(designPosition * factor_); }

QRect DesignScale::rect(int left, int top, int width, int height) const {
  // With a factor of 1.5 the edges 1, 2 and 3 land on 2, 3 and 5, so neighbouring boxes still
  // meet; widths rounded alone could leave gaps or overlaps.
  return QRect(edge(left), edge(top), span(left, left + width), span(top, top + height));
}

QFont DesignScale::ownFont(int designPixelHeight) const {
  QFont font = windowFont_;
  if (factor_ == 1.0) {
    font.setPixelSize(designPixelHeight);
    return font;
  }
  // Rounding to whole points shows: 14 pixels at 96 per inch and a factor of 1.5 become 11, then
  // 17 points, and so 23 pixels, not 21.
  const int points = rounded(designPixelHeight * kPointsPerInch / dotsPerInch_);
  const int scaledPoints = rounded(points * factor_);
  font.setPixelSize(rounded(scaledPoints * dotsPerInch_ / kPointsPerInch));
  return font;
}

}  // namespace quorvane
