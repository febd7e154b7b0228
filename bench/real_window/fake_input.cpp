/*
 * Opens a connection of its own to the X server and queues XTEST events on it, which a flush or a
 * round trip then sends. The constructor stops at the first step that fails and leaves the reason
 * in failure_, so failure() has to be checked before any input is sent. Keys are named by symbol
 * and looked up in the keyboard mapping read once at the start.
 */
#include "fake_input.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "xcb_reply.h"

namespace quorvane::bench {

using test::own;

FakeInput::FakeInput(const QString& display) {
  connection_ = xcb_connect(display.toLocal8Bit().constData(), nullptr);
  if (xcb_connection_has_error(connection_) != 0) {
    failure_ = QStringLiteral("cannot connect to the X server ") + display;
    return;
  }
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  root_ = xcb_setup_roots_iterator(setup).data->root;
  const auto version = own(xcb_test_get_version_reply(connection_, xcb_test_get_version(connection_, 2, 2), nullptr));
  if (!version) {
    failure_ = QStringLiteral("the X server has no XTEST extension");
    return;
  }
  firstKeycode_ = setup->min_keycode;
  // Both ends of the keycode range are included, hence the + 1: 8 to 255 makes 248 keycodes.
  const auto mapping = own(xcb_get_keyboard_mapping_reply(
      connection_,
      xcb_get_keyboard_mapping(connection_, setup->min_keycode,
                               static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1)),
      nullptr));
  if (!mapping) {
    failure_ = QStringLiteral("the X server gave no keyboard mapping");
    return;
  }
  keysymsPerKeycode_ = mapping->keysyms_per_keycode;
  const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
  keysyms_.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(mapping.get()));
}

FakeInput::~FakeInput() { xcb_disconnect(connection_); }

// The table is flat, one run of symbols per keycode. With a first keycode of 8 and 7 symbols each,
// index 14 gives 8 + 14 / 7 = 10. A symbol that heads no run ends the process.
std::uint8_t FakeInput::keycode(Keysym key) const {
  // The key whose unshifted symbol it is, as a keyboard types it without Shift.
  for (std::size_t index = 0; index < keysyms_.size(); index += static_cast<std::size_t>(keysymsPerKeycode_)) {
    if (keysyms_[index] == key) return static_cast<std::uint8_t>(firstKeycode_ + index / keysymsPerKeycode_);
  }
  std::fprintf(stderr, "no key types the symbol 0x%x\n", key);
  std::abort();
}

void FakeInput::send(std::uint8_t type, std::uint8_t detail) {
  xcb_test_fake_input(connection_, type, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

void FakeInput::focus(std::uint32_t window) {
  xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
  // The reply comes only after the server has handled the request before it, so the focus is set
  // on return.
  own(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

void FakeInput::press(Keysym key, Keysym modifier) {
  if (modifier != 0) send(XCB_KEY_PRESS, keycode(modifier));
  send(XCB_KEY_PRESS, keycode(key));
  send(XCB_KEY_RELEASE, keycode(key));
  if (modifier != 0) send(XCB_KEY_RELEASE, keycode(modifier));
  xcb_flush(connection_);
}

void FakeInput::type(const QString& text) {
  // Latin-1 characters have their own code as keysym: 'f' is 0x66 in both.
  for (const QChar character : text) press(character.unicode());
}

void FakeInput::click(QPoint point) {
  // The motion comes first, since the press goes to whatever is under the pointer; detail 0 makes
  // the coordinates absolute.
  xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, static_cast<std::int16_t>(point.x()),
                      static_cast<std::int16_t>(point.y()), 0);
  send(XCB_BUTTON_PRESS, 1);
  send(XCB_BUTTON_RELEASE, 1);
  xcb_flush(connection_);
}

}  // namespace quorvane::bench
