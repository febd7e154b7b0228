/*
 * Runs a program on an X display and buses set up for the test, and reads and drives it over the
 * accessibility bus as a screen reader would. The constructor brings up the display, the session
 * bus, the launcher and the registry in that order, each needing the one before, and stops at the
 * first failure with its text in failure_. After that a program can be started and its tree
 * queried by blocking calls. Events arrive as bus signals and pile up in lists while the event
 * loop runs; keys and selections go through command-line tools.
 */
#include "atspi_session.h"

#include <sys/prctl.h>

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <csignal>

#include "helper_process.h"

namespace quorvane::test {

namespace {

constexpr int kStartMs = kHelperStartMs;
const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");

// Reads an array of (bus name, object path) structures. The value has to hold such an array, so
// callers rule out error replies first.
std::vector<AccessibleRef> refsOf(const QVariant& value) {
  std::vector<AccessibleRef> refs;
  const auto argument = value.value<QDBusArgument>();
  argument.beginArray();
  while (!argument.atEnd()) {
    QString service;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> service >> path;
    argument.endStructure();
    refs.push_back({service, path.path()});
  }
  argument.endArray();
  return refs;
}

}  // namespace

AtspiSession::AtspiSession(Events events) {
  if (!xServer_.failure().isEmpty()) {
    failure_ = xServer_.failure();
    return;
  }
  environment_ = QProcessEnvironment::systemEnvironment();
  environment_.insert(QStringLiteral("DISPLAY"), xServer_.display());
  // An inherited address would lead the processes started here to an accessibility bus that is
  // already running, past the one this session sets up.
  environment_.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
  environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder_.path());

  sessionBus_.emplace(environment_);
  if (!sessionBus_->failure().isEmpty()) {
    failure_ = sessionBus_->failure();
    return;
  }
  const QString sessionAddress = sessionBus_->address();
  // Added before the launcher starts, because start() hands each helper the environment as it
  // stands at that moment.
  environment_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionAddress);

  const QString launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
  if (!QFileInfo::exists(launcher)) {
    failure_ = QStringLiteral("at-spi2-core is not installed (scripts/install-deps installs it)");
    return;
  }
  failure_ = start(busLauncher_, launcher, {QStringLiteral("--launch-immediately"), QStringLiteral("--a11y=1")});
  if (!failure_.isEmpty()) return;

  // The launcher tells the accessibility bus's address on the session bus once it runs.
  QDBusConnection session = QDBusConnection::connectToBus(sessionAddress, QStringLiteral("atspi-test-session"));
  QString accessibilityAddress;
  // The launcher may be running before it answers on the bus. An error reply leaves the address
  // empty, and the call is made again until one comes or the time is up.
  const bool answered = QTest::qWaitFor(
      [&] {
        const QDBusMessage reply =
            session.call(QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                        QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
        if (reply.type() == QDBusMessage::ReplyMessage) accessibilityAddress = reply.arguments().value(0).toString();
        return !accessibilityAddress.isEmpty();
      },
      kStartMs);
  // Qt keeps connections by name, so this one is closed whether or not an address came.
  QDBusConnection::disconnectFromBus(QStringLiteral("atspi-test-session"));
  if (!answered) {
    failure_ = QStringLiteral("at-spi-bus-launcher gave no accessibility bus");
    return;
  }
  accessibilityAddress_ = accessibilityAddress;
  accessibilityBus_ = QDBusConnection::connectToBus(accessibilityAddress, QStringLiteral("atspi-test"));
  if (!accessibilityBus_->isConnected()) {
    failure_ = QStringLiteral("cannot connect to the accessibility bus: ") + accessibilityBus_->lastError().message();
    return;
  }
  // A program sends events only of the kinds someone has asked the registry for, as a screen
  // reader does; either call also starts the registry.
  QDBusMessage toRegistry = QDBusMessage::createMethodCall(
      kRegistry, QStringLiteral("/org/a11y/atspi/registry"), kRegistry,
      events == Events::Listened ? QStringLiteral("RegisterEvent") : QStringLiteral("GetRegisteredEvents"));
  // RegisterEvent takes the kind of event as its argument, and "object:" covers all the signals
  // connected below. GetRegisteredEvents is sent without one.
  if (events == Events::Listened) toRegistry << QStringLiteral("object:");
  // Waiting for the reply makes sure that the registry is up before startProgram asks it for its
  // children.
  const QDBusMessage registered = accessibilityBus_->call(toRegistry, QDBus::Block, kStartMs);
  if (registered.type() != QDBusMessage::ReplyMessage) {
    failure_ = QStringLiteral("the accessibility registry does not answer: ") + registered.errorMessage();
    return;
  }
  // Without listening, no handler is connected and the event lists stay empty.
  if (events == Events::NotAsked) return;
  for (const QString& event : {QStringLiteral("TextChanged"), QStringLiteral("TextCaretMoved")}) {
    // The empty service and path match any sender and any object; the handler tells the objects
    // apart by the path in the message.
    accessibilityBus_->connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"), event, this,
                               SLOT(onTextEvent(QDBusMessage)));
  }
  accessibilityBus_->connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                             QStringLiteral("StateChanged"), this, SLOT(onStateChanged(QDBusMessage)));
  accessibilityBus_->connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                             QStringLiteral("TextSelectionChanged"), this, SLOT(onSelectionChanged(QDBusMessage)));
}

// Takes things down in the reverse order of their start: the program while its buses still run,
// then this side's connection, then the launcher, and last the session bus the launcher is on.
AtspiSession::~AtspiSession() {
  stopProgram();
  if (accessibilityBus_) QDBusConnection::disconnectFromBus(QStringLiteral("atspi-test"));
  // The launcher ends the accessibility bus and with it the registry.
  endHelper(busLauncher_);
  sessionBus_.reset();
}

QString AtspiSession::start(QProcess& process, const QString& program, const QStringList& arguments) {
  process.setProcessEnvironment(environment_);
  return startHelper(process, program, arguments);
}

// Finds the program's root by comparing the registry's children before and after the start, so no
// name has to be known. The result has an empty service if the program ends or shows nothing in
// time, which callers have to check.
AccessibleRef AtspiSession::startProgram(const QString& program, const QStringList& arguments,
                                         const QStringList& variables) {
  const std::vector<AccessibleRef> before = children({kRegistry, kRootPath});
  QProcessEnvironment environment = environment_;
  // Each variable is "NAME=value", split at the first equals sign only: "A=b=c" sets A to "b=c".
  for (const QString& variable : variables) environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
  // Set after the caller's variables, so these two win over any given there.
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
  program_.setProcessEnvironment(environment);
  program_.setProcessChannelMode(QProcess::ForwardedChannels);
  // Runs in the child before the program is loaded: the kernel then sends it SIGTERM when its
  // parent dies, so a test that crashes leaves no program behind.
  program_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
  program_.start(program, arguments);
  AccessibleRef root;
  // In the tree once its window is shown there.
  (void)QTest::qWaitFor(
      [&] {
        // An entry that is new but has no children yet is passed over and looked at again on the
        // next round.
        for (const AccessibleRef& child : children({kRegistry, kRootPath})) {
          if (std::find(before.begin(), before.end(), child) != before.end()) continue;
          if (!children(child).empty()) root = child;
        }
        // A program that has already ended can no longer appear, so the wait stops early.
        return !root.service.isEmpty() || program_.state() == QProcess::NotRunning;
      },
      kStartMs);
  return root;
}

void AtspiSession::stopProgram() { endHelper(program_); }

// Blocks until the reply comes or the time limit passes; a failure comes back as a message of
// another type than ReplyMessage.
QDBusMessage AtspiSession::call(const AccessibleRef& object, const QString& interface, const QString& method,
                                const QVariantList& arguments) const {
  QDBusMessage message = QDBusMessage::createMethodCall(object.service, object.path, interface, method);
  message.setArguments(arguments);
  return accessibilityBus_->call(message, QDBus::Block, kStartMs);
}

// Sends without waiting for a reply, for methods that may answer late and would hold up call() for
// its whole time limit. A failure is not reported.
void AtspiSession::post(const AccessibleRef& object, const QString& interface, const QString& method,
                        const QVariantList& arguments) const {
  QDBusMessage message = QDBusMessage::createMethodCall(object.service, object.path, interface, method);
  message.setArguments(arguments);
  accessibilityBus_->send(message);
}

QVariant AtspiSession::property(const AccessibleRef& object, const QString& interface, const QString& name) const {
  const QDBusMessage reply =
      call(object, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {interface, name});
  // Get wraps the property's value in a D-Bus variant, which is taken off here so that callers can
  // convert the value directly.
  return reply.arguments().value(0).value<QDBusVariant>().variant();
}

QRect AtspiSession::extents(const AccessibleRef& object) const {
  // The type matters: a uint is sent as the unsigned integer the method expects, while a plain 0
  // would go as a signed one.
  constexpr uint kScreen = 0;  // ATSPI_COORD_TYPE_SCREEN
  const QDBusMessage reply =
      call(object, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"), {kScreen});
  int x = 0, y = 0, width = 0, height = 0;
  const auto rect = reply.arguments().value(0).value<QDBusArgument>();
  rect.beginStructure();
  rect >> x >> y >> width >> height;
  rect.endStructure();
  return {x, y, width, height};
}

bool AtspiSession::hasFocus(const AccessibleRef& object) const {
  const QDBusMessage reply = call(object, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetState"));
  // The states come as a bit set in 32-bit words, lowest states first. State 12 is therefore in
  // the first word, under the mask 1 << 12 = 4096.
  QList<uint> words;
  reply.arguments().value(0).value<QDBusArgument>() >> words;
  constexpr int kFocused = 12;  // ATSPI_STATE_FOCUSED
  return !words.isEmpty() && (words.at(0) & (1u << kFocused)) != 0;
}

QString AtspiSession::roleName(const AccessibleRef& object) const {
  return call(object, kAccessible, QStringLiteral("GetRoleName")).arguments().value(0).toString();
}

QString AtspiSession::name(const AccessibleRef& object) const {
  return property(object, kAccessible, QStringLiteral("Name")).toString();
}

std::vector<AccessibleRef> AtspiSession::children(const AccessibleRef& object) const {
  const QDBusMessage reply = call(object, kAccessible, QStringLiteral("GetChildren"));
  // An object may be gone by the time it is asked. Its error reply counts as having no children,
  // so that walks over the tree simply go on.
  if (reply.type() != QDBusMessage::ReplyMessage) return {};
  return refsOf(reply.arguments().value(0));
}

// Searches depth first, starting with the root itself, and returns the first match in child order;
// an empty name matches any. Each object visited costs blocking calls, and the name is asked for
// only where the role fits.
std::optional<AccessibleRef> AtspiSession::find(const AccessibleRef& root, const QString& roleName,
                                                const QString& name) const {
  if (this->roleName(root) == roleName && (name.isEmpty() || this->name(root) == name)) return root;
  for (const AccessibleRef& child : children(root)) {
    if (std::optional<AccessibleRef> found = find(child, roleName, name)) return found;
  }
  return std::nullopt;
}

// Leaves the running program only moreBytes of address space beyond what it has now, so that later
// allocations can fail. Returns false where the size cannot be read or prlimit is missing or
// fails.
bool AtspiSession::limitAddressSpace(qint64 moreBytes) const {
  QFile status(QStringLiteral("/proc/%1/status").arg(program_.processId()));
  if (!status.open(QIODevice::ReadOnly)) return false;
  qint64 kilobytes = 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    // The line reads like "VmSize:   200000 kB"; the number is cut out between the label and the
    // unit.
    if (line.startsWith("VmSize:")) kilobytes = line.mid(7).trimmed().split(' ').value(0).toLongLong();
  }
  if (kilobytes == 0 || QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty()) return false;
  // With 200000 kB in use and 1048576 more bytes, the limit is 204800000 + 1048576 = 205848576
  // bytes.
  const qint64 limit = kilobytes * 1024 + moreBytes;
  // The colon after the number sets the soft limit alone and leaves the hard one as it is.
  return QProcess::execute(QStringLiteral("prlimit"), {QStringLiteral("--pid"), QString::number(program_.processId()),
                                                       QStringLiteral("--as=%1:").arg(limit)}) == 0;
}

// The argument is passed to xsel as its option for the selection to read. No value means that xsel
// is not installed, which differs from the empty text of an empty selection.
std::optional<QString> AtspiSession::selection(const QString& which) const {
  if (QStandardPaths::findExecutable(QStringLiteral("xsel")).isEmpty()) return std::nullopt;
  QProcess reader;
  reader.setProcessEnvironment(environment_);
  reader.start(QStringLiteral("xsel"), {which, QStringLiteral("--output")});
  if (!reader.waitForFinished(kStartMs)) reader.kill();
  return QString::fromUtf8(reader.readAllStandardOutput());
}

// An empty list presses nothing but still gives the window the keyboard focus.
bool AtspiSession::pressKeys(const QStringList& keys) const {
  // Each key after a pause, so that the program takes them one by one.
  return typeOnWindow(
      keys.isEmpty() ? QStringList{}
                     : QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")} + keys);
}

// The keys stay down after xdotool has exited, because the X server holds their state; releaseKeys
// has to be called with the same keys to let them go.
bool AtspiSession::holdKeys(const QString& keys) const { return typeOnWindow({QStringLiteral("keydown"), keys}); }

bool AtspiSession::releaseKeys(const QString& keys) const { return typeOnWindow({QStringLiteral("keyup"), keys}); }

bool AtspiSession::typeOnWindow(const QStringList& command) const {
  if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) return false;
  // No window manager gives the window the keyboard here: xdotool gives it. The keys then go as
  // the keyboard's own (keys sent to a window instead arrive as events another program made,
  // which the toolkit reads otherwise).
  const QStringList focus{QStringLiteral("search"), QStringLiteral("--pid"),      QString::number(program_.processId()),
                          QStringLiteral("--name"), QStringLiteral("^Quorvane$"), QStringLiteral("windowfocus"),
                          QStringLiteral("--sync")};
  // The focus is set in a run of its own, and --sync makes that run wait until the window has it.
  // If it fails, the loop returns before any key is sent, since the keys would go to whatever
  // holds the focus.
  for (const QStringList& arguments :
       command.isEmpty() ? QList<QStringList>{focus} : QList<QStringList>{focus, command}) {
    QProcess xdotool;
    xdotool.setProcessEnvironment(environment_);
    xdotool.start(QStringLiteral("xdotool"), arguments);
    if (!xdotool.waitForFinished(kStartMs)) xdotool.kill();
    if (xdotool.exitStatus() != QProcess::NormalExit || xdotool.exitCode() != 0) return false;
  }
  return true;
}

void AtspiSession::onTextEvent(const QDBusMessage& message) {
  const QVariantList arguments = message.arguments();
  const bool caret = message.member() == QStringLiteral("TextCaretMoved");
  // Caret moves and text changes share one list, so their order of arrival is kept. A caret event
  // gets the kind "caret" and carries its position in the first number; a text change brings its
  // own kind, position, length and text.
  textChanges_.push_back({message.path(), caret ? QStringLiteral("caret") : arguments.value(0).toString(),
                          arguments.value(1).toInt(), arguments.value(2).toInt(),
                          arguments.value(3).value<QDBusVariant>().variant().toString()});
}

void AtspiSession::onStateChanged(const QDBusMessage& message) {
  const QVariantList arguments = message.arguments();
  // The signal comes for each state, with 1 when it turns on and 0 when it turns off. An object
  // shown again is listed again.
  if (arguments.value(0).toString() == QStringLiteral("showing") && arguments.value(1).toInt() == 1) {
    shown_.push_back(message.path());
  }
}

// The wait runs the event loop, without which signals that have arrived would not reach the
// handlers. It lasts the full time, and the result holds all the changes since the session began,
// not just those of this wait.
std::vector<TextChange> AtspiSession::textChanges(int waitMs) {
  QTest::qWait(waitMs);
  return textChanges_;
}

}  // namespace quorvane::test
