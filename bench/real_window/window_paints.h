#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

#include "x_windows.h"

struct xcb_connection_t;

namespace quorvane::bench {

using Clock = std::chrono::steady_clock;

// A part of a window the X server has been told to paint, and when that was heard of.
struct Paint {
  QRect area;
  Clock::time_point at;
};

// The paints of one top-level window as the X server reports them (DAMAGE, every rectangle), and
// what its parts show, read back from the server.
class WindowPaints {
 public:
  WindowPaints(const QString& display, std::uint32_t window);
  ~WindowPaints();
  WindowPaints(const WindowPaints&) = delete;
  WindowPaints& operator=(const WindowPaints&) = delete;

  // Empty when the window is watched; else why not.
  QString failure() const { return failure_; }
  // Where the window's top left corner is on the screen.
  QPoint origin() const { return origin_; }

  // The next paint of the window that touches `part`, by `deadline`; nothing when none comes.
  std::optional<Paint> next(const QRect& part, Clock::time_point deadline);
  // The next paint whose part shows something other than `shown`, with what it shows then.
  std::optional<Paint> nextChange(const QRect& part, const QByteArray& shown, Clock::time_point deadline);
  // Forgets the paints reported so far.
  void forget();
  // The pixels `part` of the window shows now.
  QByteArray pixels(const QRect& part) const;

 private:
  std::optional<QRect> nextDamage(Clock::time_point deadline);

  xcb_connection_t* connection_ = nullptr;
  test::XWindows desktop_;
  std::uint32_t window_ = 0;
  std::uint32_t damage_ = 0;
  std::uint8_t firstDamageEvent_ = 0;
  QPoint origin_;
  QString failure_;
};

}  // namespace quorvane::bench
