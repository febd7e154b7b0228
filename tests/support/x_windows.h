#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

struct xcb_connection_t;

namespace quorvane::test {

// A connection to an X server, for what a test does there as a user or a window manager would:
// finding a program's window by its title, giving it the keyboard, asking it to close as a window
// manager's close button does, and reading what part of it shows. It sends no input, so nothing it
// does can leave a key or a button held down.
class XWindows {
 public:
  using Window = std::uint32_t;

  explicit XWindows(const QString& display);
  ~XWindows();
  XWindows(const XWindows&) = delete;
  XWindows& operator=(const XWindows&) = delete;

  // Empty when connected; else why not.
  QString failure() const { return failure_; }

  // A top-level window, shown, whose title is `title`; nothing when there is none.
  std::optional<Window> shownWindowTitled(const QString& title) const;
  // Every top-level window shown whose title is `title`, bottom first.
  std::vector<Window> shownWindowsTitled(const QString& title) const;
  // Gives the window the keyboard focus; false when the server refused it.
  bool focus(Window window) const;
  // Sends the window WM_DELETE_WINDOW, the message a window manager sends for its close button.
  bool askToClose(Window window) const;
  // Whether some window owns the selection named `selection` ("XdndSelection", "PRIMARY").
  bool selectionOwned(const char* selection) const;
  // The window's size in pixels, empty when it is gone.
  QRect area(Window window) const;
  // The pixels of `part` of the window as the server holds them; empty when it is gone.
  QByteArray pixels(Window window, const QRect& part) const;

 private:
  std::uint32_t atom(const char* name) const;
  QString title(Window window) const;

  xcb_connection_t* connection_ = nullptr;
  Window root_ = 0;
  QString failure_;
};

}  // namespace quorvane::test
