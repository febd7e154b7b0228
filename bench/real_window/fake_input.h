#pragma once

#include <QPoint>
#include <QString>
#include <cstdint>
#include <vector>

struct xcb_connection_t;

namespace quorvane::bench {

// Keys and clicks sent to an X server through XTEST, as its keyboard and mouse send them: they go
// to the window with the keyboard focus or under the pointer, and the server cannot tell them from
// a user's. Every key and button is released in the same call that presses it, so none is left
// held down.
class FakeInput {
 public:
  using Keysym = std::uint32_t;
  static constexpr Keysym kBackSpace = 0xff08;
  static constexpr Keysym kControl = 0xffe3;

  explicit FakeInput(const QString& display);
  ~FakeInput();
  FakeInput(const FakeInput&) = delete;
  FakeInput& operator=(const FakeInput&) = delete;

  // Empty when connected and XTEST is there; else why not.
  QString failure() const { return failure_; }

  // Gives `window` the keyboard focus, as a window manager would.
  void focus(std::uint32_t window);
  // Presses and releases `key`, with `modifier` held when it is not 0. The events are on their
  // way to the server when it returns.
  void press(Keysym key, Keysym modifier = 0);
  // Types each character of `text`, a lower-case letter or digit.
  void type(const QString& text);
  // Moves the pointer to `point` of the screen and clicks its first button there.
  void click(QPoint point);

 private:
  std::uint8_t keycode(Keysym key) const;
  void send(std::uint8_t type, std::uint8_t detail);

  xcb_connection_t* connection_ = nullptr;
  std::uint32_t root_ = 0;
  std::uint8_t firstKeycode_ = 0;
  int keysymsPerKeycode_ = 0;
  std::vector<Keysym> keysyms_;
  QString failure_;
};

}  // namespace quorvane::bench
