#pragma once

#include <QFont>
#include <QSize>

namespace quorvane::ui {

// The area a text is shown in, as its control and layout see it: its size and font, whether it
// is shown, a vertical scroll bar that counts logical lines, and repainting.
class TextViewport {
 public:
  virtual QSize viewportSize() const = 0;
  virtual bool viewportShown() const = 0;
  virtual QFont textFont() const = 0;
  virtual void setScrollRange(int maximum, int pageStep) = 0;
  virtual void setScrollValue(int value) = 0;
  virtual void repaintViewport() = 0;

 protected:
  ~TextViewport() = default;
};

}  // namespace quorvane::ui
