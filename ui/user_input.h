#pragma once

#include <QEvent>

namespace quorvane::ui {

// Whether an event is the user's input: keys, the pointer, touch and tablets, drops and input
// methods. A window's close, which the user asks for too, is not among them.
bool isUserInput(QEvent::Type type);

}  // namespace quorvane::ui
