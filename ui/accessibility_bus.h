#pragma once

#include <QString>

class QAccessibleInterface;

namespace quorvane::ui {

// The toolkit's own connection to the AT-SPI accessibility bus, for the few events a program must
// tell otherwise than the toolkit would: sent on the same connection, they reach a screen reader
// from the program itself, in order with the toolkit's events.
class AccessibilityBus {
 public:
  // False when the toolkit is not on the bus (another platform, or no screen reader asked for it).
  static bool connected();
  // An object:text-changed event of `kind` ("insert" or "delete") of `object`: `length`
  // characters at `start`, of which the event carries `text`.
  static void sendTextChanged(QAccessibleInterface* object, const QString& kind, qsizetype start, qsizetype length,
                              const QString& text);
};

}  // namespace quorvane::ui
