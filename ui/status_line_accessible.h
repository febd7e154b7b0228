#pragma once

#include <QAccessibleObject>
#include <QAccessibleWidget>

namespace quorvane::ui {

class Announcement;
class StatusLine;

// A status line as screen readers see it: a status bar whose text is the line's, read-only, with
// no caret of its own, holding the notification of what it last told.
class StatusLineAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit StatusLineAccessible(StatusLine* line);

  void* interface_cast(QAccessible::InterfaceType type) override;
  QString text(QAccessible::Text t) const override;
  int childCount() const override { return 1; }
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;

  void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int startOffset, int endOffset) const override;
  int characterCount() const override;
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* startOffset, int* endOffset) const override;

 private:
  StatusLine* line() const;
  QString shown() const;
};

// The notification of what a status line last told: named with that text, it lies inside the
// status bar and takes no room on the screen.
class AnnouncementAccessible : public QAccessibleObject {
 public:
  explicit AnnouncementAccessible(Announcement* announcement);

  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override;
  QAccessible::Role role() const override { return QAccessible::Notification; }
  QAccessible::State state() const override { return {}; }

 private:
  Announcement* announcement() const;
};

}  // namespace quorvane::ui
