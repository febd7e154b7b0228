#include "ui/accessibility_bus.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include "ui/results_view/text_position.h"

namespace quorvane::ui {

namespace {

// The name the toolkit gives its connection to the accessibility bus, and the paths and interface
// of the objects it shows there.
const QString kConnectionName = QStringLiteral("a11y");
const QString kObjectPathPrefix = QStringLiteral("/org/a11y/atspi/accessible/");
const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString kObjectEvents = QStringLiteral("org.a11y.atspi.Event.Object");

QDBusConnection bus() { return QDBusConnection(kConnectionName); }

}  // namespace

bool AccessibilityBus::connected() { return bus().isConnected(); }

void AccessibilityBus::sendTextChanged(QAccessibleInterface* object, const QString& kind, qsizetype start,
                                       qsizetype length, const QString& text) {
  QDBusConnection connection = bus();
  const QString path = kObjectPathPrefix + QString::number(QAccessible::uniqueId(object));
  QDBusMessage event = QDBusMessage::createSignal(path, kObjectEvents, QStringLiteral("TextChanged"));
  // The event names the program that sends it by its root object, as the toolkit's events do.
  QDBusArgument application;
  application.beginStructure();
  application << connection.baseService() << QDBusObjectPath(kRootPath);
  application.endStructure();
  event << kind << clampedInt(start) << clampedInt(length) << QVariant::fromValue(QDBusVariant(text))
        << QVariant::fromValue(application);
  connection.send(event);
}

}  // namespace quorvane::ui
