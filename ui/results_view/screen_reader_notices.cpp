#include "ui/results_view/screen_reader_notices.h"

#include <QAccessible>

namespace quorvane::ui {

bool ScreenReaderNotices::listening() const { return QAccessible::isActive(); }

void ScreenReaderNotices::send(QAccessibleEvent& notice) { QAccessible::updateAccessibility(&notice); }

}  // namespace quorvane::ui
