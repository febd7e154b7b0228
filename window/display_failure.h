#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QtGlobal>

namespace quorvane {

// The one line that says no display could be reached, naming the one the toolkit looked for in
// `environment`: the platform QT_QPA_PLATFORM names, or else the X display DISPLAY names (the
// Wayland display too, where WAYLAND_DISPLAY names one), or that none is named.
QByteArray noDisplayLine(const QProcessEnvironment& environment);

// The toolkit aborts the program with lines of its own when it reaches no display as the
// application object is made. While a watch exists, that failure instead ends the program with
// exit code 1 and noDisplayLine() on the error output. Whatever else the toolkit says meanwhile
// is held, and said when the watch ends, so that the failure is told in one line.
class DisplayFailureWatch {
 public:
  DisplayFailureWatch();
  ~DisplayFailureWatch();
  DisplayFailureWatch(const DisplayFailureWatch&) = delete;
  DisplayFailureWatch& operator=(const DisplayFailureWatch&) = delete;

 private:
  QtMessageHandler before_;
};

}  // namespace quorvane
