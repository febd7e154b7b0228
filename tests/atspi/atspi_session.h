#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <optional>
#include <vector>

#include "session_bus.h"
#include "x_server.h"

namespace quorvane::test {

// An object a screen reader sees: the bus name of its program and its path there.
struct AccessibleRef {
  QString service;
  QString path;
  bool operator==(const AccessibleRef&) const = default;
};

// A text-changed or caret-moved event as a screen reader receives it.
struct TextChange {
  QString path;
  QString kind;  // "insert" or "delete", or "caret" for the caret moved to `start`
  int start = 0;
  int length = 0;
  QString text;
};

// A desktop of the test's own, as a screen reader has it: an X server on a free display, a D-Bus
// session, its accessibility bus with the registry, and a connection to that bus that listens to
// every object event. Each process ends with the session.
class AtspiSession : public QObject {
  Q_OBJECT

 public:
  // Whether the session asks for the programs' events, as a screen reader does, or only asks them
  // questions, so that they send none.
  enum class Events { Listened, NotAsked };

  explicit AtspiSession(Events events = Events::Listened);
  ~AtspiSession() override;

  // Empty when the session is up; else why it could not start.
  QString failure() const { return failure_; }
  // The environment of the desktop's programs: its display, buses and runtime folder.
  const QProcessEnvironment& environment() const { return environment_; }

  // Starts `program` with `arguments` on this desktop, as a program a screen reader reads, with
  // `variables` ("NAME=value") added to its environment, and waits until it is in the
  // accessibility tree; returns its root (empty service: it did not come).
  AccessibleRef startProgram(const QString& program, const QStringList& arguments, const QStringList& variables = {});
  void stopProgram();
  // The process id of the program started last, 0 when none runs.
  qint64 programId() const { return program_.processId(); }
  // The accessibility bus's address, for a connection of another thread's own.
  QString accessibilityAddress() const { return accessibilityAddress_; }

  // Calls `method` of `interface` on `object`; an error reply fails the test's expectations.
  QDBusMessage call(const AccessibleRef& object, const QString& interface, const QString& method,
                    const QVariantList& arguments = {}) const;
  // Calls it without waiting for the answer, as a screen reader's user who types on fast.
  void post(const AccessibleRef& object, const QString& interface, const QString& method,
            const QVariantList& arguments) const;
  QVariant property(const AccessibleRef& object, const QString& interface, const QString& name) const;

  // Where the object is on the screen.
  QRect extents(const AccessibleRef& object) const;
  QString roleName(const AccessibleRef& object) const;
  // Whether the object has the keyboard focus, as its state says.
  bool hasFocus(const AccessibleRef& object) const;
  QString name(const AccessibleRef& object) const;
  std::vector<AccessibleRef> children(const AccessibleRef& object) const;
  // The first object under `root` (itself included), depth first, of that role and name (any
  // name when `name` is empty).
  std::optional<AccessibleRef> find(const AccessibleRef& root, const QString& roleName, const QString& name = {}) const;

  // The X11 primary selection's text, or the clipboard's, as another program on this desktop
  // reads it (xsel), or nothing when xsel is not installed.
  std::optional<QString> primarySelection() const { return selection(QStringLiteral("--primary")); }
  std::optional<QString> clipboard() const { return selection(QStringLiteral("--clipboard")); }

  // Limits the program's address space to what it has now and `moreBytes` (prlimit); false when
  // that could not be done.
  bool limitAddressSpace(qint64 moreBytes) const;

  // Gives the program's window the keyboard and presses `keys` there, each as xdotool names it
  // ("ctrl+a"), as a user would; false when xdotool is not installed or failed.
  bool pressKeys(const QStringList& keys) const;
  // Gives the window the keyboard and holds `keys` ("ctrl", "ctrl+shift") down, or lets them go.
  bool holdKeys(const QString& keys) const;
  bool releaseKeys(const QString& keys) const;

  // The text-changed and caret-moved events received so far, oldest first; waits for events for up to `waitMs`.
  std::vector<TextChange> textChanges(int waitMs);
  void clearTextChanges() { textChanges_.clear(); }

  // The paths of the objects that have shown (object:state-changed:showing), and of those whose
  // text selection changed (object:text-selection-changed), so far, oldest first.
  const std::vector<QString>& shown() const { return shown_; }
  const std::vector<QString>& selectionsChanged() const { return selectionsChanged_; }
  void clearShown() {
    shown_.clear();
    selectionsChanged_.clear();
  }

 private slots:
  void onTextEvent(const QDBusMessage& message);
  void onStateChanged(const QDBusMessage& message);
  void onSelectionChanged(const QDBusMessage& message) { selectionsChanged_.push_back(message.path()); }

 private:
  std::optional<QString> selection(const QString& which) const;
  QString start(QProcess& process, const QString& program, const QStringList& arguments);
  // Gives the program's window the keyboard, then runs xdotool's `command` unless it is empty.
  bool typeOnWindow(const QStringList& command) const;

  QString failure_;
  QTemporaryDir runtimeFolder_;
  XServer xServer_;
  std::optional<SessionBus> sessionBus_;
  QProcess busLauncher_;
  QProcess program_;
  QProcessEnvironment environment_;
  QString accessibilityAddress_;
  std::optional<QDBusConnection> accessibilityBus_;
  std::vector<TextChange> textChanges_;
  std::vector<QString> shown_;
  std::vector<QString> selectionsChanged_;
};

}  // namespace quorvane::test
