/*
 * Answers Qt's requests for accessible interfaces through a factory that recognises the main
 * window and its status label, and returns null for other objects so that Qt looks further. The
 * status line's interface keeps no copy of the text: name, length and substrings are read from the
 * label at each call.
 */
#include "window/window_accessible.h"

#include <QAccessibleWidget>
#include <QLabel>

#include "ui/panel.h"
#include "window/main.h"

namespace quorvane {

namespace {

// The status line: a status bar whose text is the line's, read-only, with no caret of its own.
class StatusLineAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit StatusLineAccessible(QLabel* line) : QAccessibleWidget(line, QAccessible::StatusBar) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The base class does not offer the text interface. The cast is needed because the second base
    // lies at another address than the object's start, which a void pointer would lose.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    // A name set on the label wins over its text.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return shown();
    return QAccessibleWidget::text(t);
  }

  void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int startOffset, int endOffset) const override {
    return shown().mid(startOffset, endOffset - startOffset);
  }
  int characterCount() const override { return static_cast<int>(shown().size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  // The whole text is one run without attributes.
  QString attributes(int, int* startOffset, int* endOffset) const override {
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
  }

 private:
  QString shown() const { return static_cast<QLabel*>(widget())->text(); }
};

QAccessibleInterface* windowAccessible(const QString&, QObject* object) {
  if (auto* window = qobject_cast<TSpellfm*>(object)) return new QAccessibleWidget(window, QAccessible::Window);
  // The label is found through its parent, so it must stay a direct child of the window.
  auto* window = object ? qobject_cast<TSpellfm*>(object->parent()) : nullptr;
  if (window && object == window->Statuspanel) return new StatusLineAccessible(window->Statuspanel);
  return nullptr;
}

}  // namespace

void installWindowAccessibility() {
  // The static's initialiser runs once, so later calls add no second factory.
  static const bool installed = [] {
    QAccessible::installFactory(windowAccessible);
    return true;
  }();
  (void)installed;
}

}  // namespace quorvane
