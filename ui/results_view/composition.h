#pragma once

#include <QString>

namespace quorvane::ui {

// The text an input method is composing, shown at the caret until it is committed, and where the
// input method's own cursor stands in it; the caret is not drawn when the input method hides it.
struct Composition {
  QString text;
  int cursor = 0;
  bool caretHidden = false;
  bool operator==(const Composition&) const = default;
};

}  // namespace quorvane::ui
