#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace quorvane::test {

// A D-Bus session bus of the test's own (dbus-daemon), started in `environment`: the session
// bus of the user running the test, or, with a configuration file, the bus it describes. It ends
// with the object.
class SessionBus {
 public:
  explicit SessionBus(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                      const QString& configurationFile = {});
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  // Empty when the bus is up; else why it could not start.
  QString failure() const { return failure_; }
  // Its address, as DBUS_SESSION_BUS_ADDRESS gives it.
  QString address() const { return address_; }

 private:
  QProcess process_;
  QString failure_;
  QString address_;
};

}  // namespace quorvane::test
