/*
 * Subscribes to one window's damage on an X connection of its own and turns the events into
 * paints; pixels are read through a separate helper. Each wait narrows the one below it: any
 * damage, damage touching a part, a part whose pixels differ. All take from one event queue, so a
 * paint one call skips is gone for the next.
 */
#include "window_paints.h"

#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "xcb_reply.h"

namespace quorvane::bench {

using test::own;

WindowPaints::WindowPaints(const QString& display, std::uint32_t window) : desktop_(display), window_(window) {
  connection_ = xcb_connect(display.toLocal8Bit().constData(), nullptr);
  if (xcb_connection_has_error(connection_) != 0) {
    failure_ = QStringLiteral("cannot connect to the X server ") + display;
    return;
  }
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_damage_id);
  const auto version = own(xcb_damage_query_version_reply(
      connection_, xcb_damage_query_version(connection_, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
  if (extension == nullptr || !extension->present || !version) {
    failure_ = QStringLiteral("the X server has no DAMAGE extension");
    return;
  }
  // The server assigns event codes at run time, so nextDamage adds this base to recognise its
  // events.
  firstDamageEvent_ = extension->first_event;
  const auto geometry = own(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
  if (!geometry) {
    failure_ = QStringLiteral("the window is gone");
    return;
  }
  origin_ = QPoint(geometry->x, geometry->y);
  damage_ = xcb_generate_id(connection_);
  xcb_damage_create(connection_, damage_, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
  // xcb buffers requests; unflushed, this one could still be unsent when the waiting starts.
  xcb_flush(connection_);
}

WindowPaints::~WindowPaints() {
  if (damage_ != 0) xcb_damage_destroy(connection_, damage_);
  xcb_disconnect(connection_);
}

std::optional<QRect> WindowPaints::nextDamage(Clock::time_point deadline) {
  for (;;) {
    // Drained before polling, since xcb may already hold events read from the socket, which poll
    // would not report. A queued event is therefore returned even past the deadline.
    while (const auto event = own(xcb_poll_for_event(connection_))) {
      // The mask drops the top bit, which marks events sent by a client.
      if ((event->response_type & 0x7f) != firstDamageEvent_ + XCB_DAMAGE_NOTIFY) continue;
      const auto* damage = reinterpret_cast<const xcb_damage_notify_event_t*>(event.get());
      return QRect(damage->area.x, damage->area.y, damage->area.width, damage->area.height);
    }
    if (xcb_connection_has_error(connection_) != 0) return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return std::nullopt;
    pollfd server{xcb_get_file_descriptor(connection_), POLLIN, 0};
    // Waits 100 ms at most before the connection and the deadline are checked again.
    poll(&server, 1, static_cast<int>(std::min<long long>(left, 100)));
  }
}

std::optional<Paint> WindowPaints::next(const QRect& part, Clock::time_point deadline) {
  while (const std::optional<QRect> area = nextDamage(deadline)) {
    // The time is when the event was taken here, not when the server painted.
    if (area->intersects(part)) return Paint{*area, Clock::now()};
  }
  return std::nullopt;
}

std::optional<Paint> WindowPaints::nextChange(const QRect& part, const QByteArray& shown, Clock::time_point deadline) {
  while (const std::optional<Paint> paint = next(part, deadline)) {
    // Read after the event, so later paints may already show.
    if (pixels(part) != shown) return paint;
  }
  return std::nullopt;
}

void WindowPaints::forget() {
  while (own(xcb_poll_for_event(connection_))) {
  }
}

QByteArray WindowPaints::pixels(const QRect& part) const { return desktop_.pixels(window_, part); }

}  // namespace quorvane::bench
