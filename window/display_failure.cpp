/*
 * While a DisplayFailureWatch exists, its handler receives every toolkit message. A fatal one ends
 * the program with a single line built from the environment; the others are queued in `held`. When
 * the watch ends, it puts the earlier handler back and gives the queued messages again through it,
 * in the order they came.
 */
#include "window/display_failure.h"

#include <QDebug>
#include <QList>
#include <QMessageLogger>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace quorvane {

namespace {

constexpr const char* kHowToGetOne = "start it in a desktop session, or set DISPLAY to an X server";

// A message the toolkit gave while the watch held them, with what is needed to give it again.
struct HeldMessage {
  // The context's strings belong to the caller of the handler, so they are copied to outlast the
  // call.
  QtMsgType type;
  QByteArray file;
  int line;
  QByteArray function;
  QByteArray category;
  QString text;
};

// The handler is a plain function without an object, so its queue is global, and locked because
// messages can come from more than one thread.
std::mutex heldMutex;
QList<HeldMessage> held;

void holdOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  // The toolkit aborts once a fatal handler returns, so this branch must not return. _Exit runs no
  // destructors or exit handlers, so messages still held are not given again.
  if (type == QtFatalMsg) {
    const QByteArray line = noDisplayLine(QProcessEnvironment::systemEnvironment());
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
    std::_Exit(1);
  }
  const std::scoped_lock lock(heldMutex);
  held.append({type, context.file, context.line, context.function, context.category, text});
}

void giveAgain(const HeldMessage& message) {
  const QMessageLogger logger(message.file.constData(), message.line, message.function.constData(),
                              message.category.constData());
  switch (message.type) {
    case QtDebugMsg:
      logger.debug().noquote() << message.text;
      break;
    case QtInfoMsg:
      logger.info().noquote() << message.text;
      break;
    case QtCriticalMsg:
      logger.critical().noquote() << message.text;
      break;
    // Warnings land here; fatal messages never reach the queue.
    default:
      logger.warning().noquote() << message.text;
      break;
  }
}

}  // namespace

QByteArray noDisplayLine(const QProcessEnvironment& environment) {
  const QByteArray platform = environment.value(QStringLiteral("QT_QPA_PLATFORM")).toLocal8Bit();
  const QByteArray x = environment.value(QStringLiteral("DISPLAY")).toLocal8Bit();
  const QByteArray wayland = environment.value(QStringLiteral("WAYLAND_DISPLAY")).toLocal8Bit();
  // QT_QPA_PLATFORM may list platforms to try in turn, each with options after a colon.
  const QByteArray firstPlatform = platform.split(';').front().split(':').front();
  // An empty value passes on to the display checks below, as xcb and wayland do.
  if (!platform.isEmpty() && firstPlatform != "xcb" && firstPlatform != "wayland")
    return "quorvane cannot start on the platform '" + platform + "' that QT_QPA_PLATFORM names.";
  if (x.isEmpty() && wayland.isEmpty())
    return QByteArray("quorvane needs a display, and DISPLAY names none: ") + kHowToGetOne + ".";
  if (x.isEmpty())
    return "quorvane cannot open the Wayland display '" + wayland +
           "' (is qt6-wayland installed?), and DISPLAY names no X display.";
  QByteArray line = "quorvane cannot open the X display '" + x + "' that DISPLAY names";
  if (!wayland.isEmpty()) line += " (nor the Wayland display '" + wayland + "')";
  return line + ": no X server answers there; " + kHowToGetOne + ".";
}

DisplayFailureWatch::DisplayFailureWatch() : before_(qInstallMessageHandler(holdOrEnd)) {}

DisplayFailureWatch::~DisplayFailureWatch() {
  // Must come first: with holdOrEnd still installed, each message given again would only be queued
  // again.
  qInstallMessageHandler(before_);
  QList<HeldMessage> messages;
  {
    // Swapping empties the queue for a later watch and lets the messages be given again without
    // the lock held.
    const std::scoped_lock lock(heldMutex);
    messages.swap(held);
  }
  for (const HeldMessage& message : messages) giveAgain(message);
}

}  // namespace quorvane
