#pragma once

#include <QProcess>
#include <QString>

namespace quorvane::test {

// An X server of the test's own (Xvfb), on a free display: other tests may run X servers on
// this machine at the same time. It ends with the object.
class XServer {
 public:
  XServer();
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // Empty when the server is up; else why it could not start.
  QString failure() const { return failure_; }
  // Its display, as DISPLAY names it (":12").
  QString display() const { return display_; }

 private:
  QProcess process_;
  QString failure_;
  QString display_;
};

}  // namespace quorvane::test
