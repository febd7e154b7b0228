/*
 * Answers a screen reader's questions about a status line and the notification inside it from the
 * live objects, so no text is cached here. The line's current text is both the content of its text
 * interface and, by default, its name. The announcement is the line's one child and leads back
 * through its QObject parent.
 */
#include "ui/status_line_accessible.h"

#include "ui/status_line.h"

namespace quorvane::ui {

StatusLineAccessible::StatusLineAccessible(StatusLine* line) : QAccessibleWidget(line, QAccessible::StatusBar) {}

StatusLine* StatusLineAccessible::line() const { return static_cast<StatusLine*>(widget()); }

QString StatusLineAccessible::shown() const { return line()->text(); }

void* StatusLineAccessible::interface_cast(QAccessible::InterfaceType type) {
  // The cast has to happen before the conversion to void*: with two base classes, the text
  // interface does not begin where the object does.
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QString StatusLineAccessible::text(QAccessible::Text t) const {
  // A name set on the widget itself wins over the shown text.
  if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return shown();
  return QAccessibleWidget::text(t);
}

QAccessibleInterface* StatusLineAccessible::child(int index) const {
  if (index != 0) return nullptr;
  // The query takes a non-const QObject, hence the const_cast.
  return QAccessible::queryAccessibleInterface(const_cast<Announcement*>(&line()->announcement()));
}

int StatusLineAccessible::indexOfChild(const QAccessibleInterface* child) const {
  return child && child->object() == &line()->announcement() ? 0 : -1;
}

QString StatusLineAccessible::text(int startOffset, int endOffset) const {
  // The end offset is exclusive: 2 to 5 of "Ready." gives "ady".
  return shown().mid(startOffset, endOffset - startOffset);
}

int StatusLineAccessible::characterCount() const { return static_cast<int>(shown().size()); }

// Whatever offset is asked about, the whole text is one run without attributes.
QString StatusLineAccessible::attributes(int, int* startOffset, int* endOffset) const {
  *startOffset = 0;
  *endOffset = characterCount();
  return {};
}

AnnouncementAccessible::AnnouncementAccessible(Announcement* announcement) : QAccessibleObject(announcement) {}

Announcement* AnnouncementAccessible::announcement() const { return static_cast<Announcement*>(object()); }

QAccessibleInterface* AnnouncementAccessible::parent() const {
  return QAccessible::queryAccessibleInterface(announcement()->parent());
}

QString AnnouncementAccessible::text(QAccessible::Text t) const {
  return t == QAccessible::Name ? announcement()->text() : QString();
}

}  // namespace quorvane::ui
