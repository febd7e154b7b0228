#pragma once

#include <QString>

namespace quorvane::ui {

// The X11 primary selection, as far as the platform has one: the text last selected, which a
// middle click pastes. A view reaches it through this, so that it can be replaced where the
// platform has none.
class PrimarySelection {
 public:
  virtual ~PrimarySelection() = default;
  virtual bool available() const;
  virtual QString text() const;
  virtual void setText(const QString& text);
};

}  // namespace quorvane::ui
