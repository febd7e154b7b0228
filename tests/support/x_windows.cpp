/*
 * Asks an X server about its windows and acts on them over one xcb connection that lives as long
 * as the object. Each question sends a request and at once waits for its reply, so every call
 * costs at least one round trip. Replies and errors are handed to own(), which frees them, and
 * results are copied out before that happens. A null reply, as for a window that has gone, becomes
 * an empty result.
 */
#include "x_windows.h"

#include <xcb/xcb.h>

#include <cstring>

#include "xcb_reply.h"

namespace quorvane::test {

XWindows::XWindows(const QString& display) {
  connection_ = xcb_connect(display.toLocal8Bit().constData(), nullptr);
  if (xcb_connection_has_error(connection_) != 0) {
    failure_ = QStringLiteral("cannot connect to the X server ") + display;
    return;
  }
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

// xcb_connect returns a connection object even when it fails, and that too must be released here.
XWindows::~XWindows() { xcb_disconnect(connection_); }

std::uint32_t XWindows::atom(const char* name) const {
  const auto reply =
      own(xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr));
  // The 0 for only_if_exists makes the server create a name it does not know yet, so NONE comes
  // back only when the request itself fails.
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

QString XWindows::title(Window window) const {
  // The length counts 32-bit units: 1024 of them read at most 4096 bytes of title. A window
  // without the property still gets a reply, with no bytes, hence an empty title.
  const auto reply = own(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, window, atom("_NET_WM_NAME"), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
      nullptr));
  if (!reply) return {};
  return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
}

std::optional<XWindows::Window> XWindows::shownWindowTitled(const QString& wanted) const {
  const std::vector<Window> shown = shownWindowsTitled(wanted);
  if (shown.empty()) return std::nullopt;
  return shown.front();
}

std::vector<XWindows::Window> XWindows::shownWindowsTitled(const QString& wanted) const {
  std::vector<Window> shown;
  if (!failure_.isEmpty()) return shown;
  const auto tree = own(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
  if (!tree) return shown;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    const auto attributes =
        own(xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, children[i]), nullptr));
    // A window can vanish after the tree was read; its attributes are then null and it is skipped.
    // The title, which costs further round trips, is asked for only if the window is viewable.
    if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && title(children[i]) == wanted) {
      shown.push_back(children[i]);
    }
  }
  return shown;
}

bool XWindows::focus(Window window) const {
  const auto error = own(xcb_request_check(
      connection_, xcb_set_input_focus_checked(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME)));
  return !error;
}

bool XWindows::askToClose(Window window) const {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = atom("WM_PROTOCOLS");
  message.data.data32[0] = atom("WM_DELETE_WINDOW");
  message.data.data32[1] = XCB_CURRENT_TIME;
  // With an empty event mask the server delivers the event to the client that created the window.
  // Success means the server accepted the event, not that the program closed.
  const auto error =
      own(xcb_request_check(connection_, xcb_send_event_checked(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                                reinterpret_cast<const char*>(&message))));
  return !error;
}

bool XWindows::selectionOwned(const char* selection) const {
  const auto owner =
      own(xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, atom(selection)), nullptr));
  return owner && owner->owner != XCB_WINDOW_NONE;
}

QRect XWindows::area(Window window) const {
  const auto geometry = own(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
  // The origin is 0,0, not the place on screen, so the result is in the window's own coordinates,
  // which pixels() takes.
  return geometry ? QRect(0, 0, geometry->width, geometry->height) : QRect();
}

QByteArray XWindows::pixels(Window window, const QRect& part) const {
  // The server refuses a part that reaches outside the window, which also gives an empty result.
  const auto image = own(xcb_get_image_reply(
      connection_,
      xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<std::int16_t>(part.x()),
                    static_cast<std::int16_t>(part.y()), static_cast<std::uint16_t>(part.width()),
                    static_cast<std::uint16_t>(part.height()), ~0u),
      nullptr));
  if (!image) return {};
  return QByteArray(reinterpret_cast<const char*>(xcb_get_image_data(image.get())),
                    xcb_get_image_data_length(image.get()));
}

}  // namespace quorvane::test
