#include "ui/results_view/screen_reader_notices.h"

#include <QAccessible>

#include "ui/accessibility_bus.h"
#include "ui/results_view/editable_lines.h"

namespace quorvane::ui {

namespace {

// A text cut at kToldLength characters that fell inside a line keeps only its whole lines, unless
// its first line is all it holds; a cut never parts a surrogate pair.
void keepWholeLines(QString& text) {
  const qsizetype lastBreak = text.lastIndexOf(u'\n');
  if (lastBreak > 0) {
    text.truncate(lastBreak);
  } else if (!text.isEmpty() && text.back().isHighSurrogate()) {
    text.chop(1);
  }
}

}  // namespace

bool ScreenReaderNotices::listening() const { return QAccessible::isActive(); }

void ScreenReaderNotices::send(QAccessibleEvent& notice) { QAccessible::updateAccessibility(&notice); }

void ScreenReaderNotices::sendTextChange(QObject* object, const TextChangeNotice& change) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
  if (!accessible) return;
  if (AccessibilityBus::connected()) {
    if (change.removedLength > 0) {
      AccessibilityBus::sendTextChanged(accessible, QStringLiteral("delete"), change.position, change.removedLength,
                                        change.removedStart);
    }
    if (change.insertedLength > 0) {
      AccessibilityBus::sendTextChanged(accessible, QStringLiteral("insert"), change.position, change.insertedLength,
                                        change.insertedStart);
    }
    return;
  }
  const int at = clampedInt(change.position);
  if (change.removedLength == 0) {
    QAccessibleTextInsertEvent inserted(object, at, change.insertedStart);
    send(inserted);
  } else if (change.insertedLength == 0) {
    QAccessibleTextRemoveEvent removed(object, at, change.removedStart);
    send(removed);
  } else {
    QAccessibleTextUpdateEvent updated(object, at, change.removedStart, change.insertedStart);
    send(updated);
  }
}

QString ScreenReaderNotices::startOf(const EditableLines& lines, TextPosition from, TextPosition to) {
  // The place at the bound is found by summing only the lines before it.
  const TextPosition bound = std::min(to, lines.positionAt(lines.offsetOf(from) + kToldLength));
  QString text = lines.text(from, bound);
  if (bound != to && bound.column != lines.lineLength(bound.line)) keepWholeLines(text);
  return text;
}

QString ScreenReaderNotices::startOf(const QString& text) {
  if (text.size() <= kToldLength) return text;
  QString start = text.left(kToldLength);
  if (text.at(kToldLength) != u'\n') keepWholeLines(start);
  return start;
}

}  // namespace quorvane::ui
