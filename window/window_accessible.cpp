#include "window/window_accessible.h"

#include <QAccessibleWidget>

#include "ui/accessible_factory.h"
#include "window/main.h"

namespace quorvane {

namespace {

// The main window: a frame named with its title.
class WindowAccessible : public QAccessibleWidget {
 public:
  explicit WindowAccessible(TSpellfm* window) : QAccessibleWidget(window, QAccessible::Window) {}
};

}  // namespace

void installWindowAccessibility() { ui::installAccessibleFactory<TSpellfm, WindowAccessible>(); }

}  // namespace quorvane
