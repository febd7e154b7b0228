/*
 * Reads the process's memory figures through Qt's file classes, ending the run with qFatal when a
 * file cannot be opened or a field is absent.
 */
#include "process_memory.h"

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

namespace quorvane::bench {
namespace {

// A field of /proc/self/status given in kB, in bytes.
double statusField(const QByteArray& name) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) qFatal("cannot read /proc/self/status");
  // readLine keeps the line feed, so even a blank line is not empty and only the end or a failed
  // read stops the loop.
  for (QByteArray line; !(line = status.readLine()).isEmpty();) {
    if (line.startsWith(name + ':')) return line.mid(name.size() + 1).trimmed().split(' ').front().toDouble() * 1024;
  }
  qFatal("no %s in /proc/self/status", name.constData());
}

}  // namespace

void resetPeakMemory() {
  QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
  if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1) qFatal("cannot reset the memory peak");
}

double peakResidentBytes() { return statusField("VmHWM"); }
double residentBytes() { return statusField("VmRSS"); }

}  // namespace quorvane::bench
