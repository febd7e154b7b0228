#include "ui/status_line.h"

#include <QAccessible>

#include "ui/accessible_factory.h"
#include "ui/status_line_accessible.h"

namespace quorvane::ui {

StatusLine::StatusLine(QWidget* parent)
    : Panel(Bevel::Raised, Bevel::Lowered, parent), announcement_(new Announcement(this)) {
  installAccessibleFactory<StatusLine, StatusLineAccessible>();
  installAccessibleFactory<Announcement, AnnouncementAccessible>();
  toldAfter_.setSingleShot(true);
  toldAfter_.setInterval(kToldAfter);
  connect(&toldAfter_, &QTimer::timeout, this, &StatusLine::announce);
}

void StatusLine::tell(const QString& text) {
  setText(text);
  toldAfter_.start();
}

// The notification shows anew with each text told.
void StatusLine::announce() {
  announcement_->setText(text());
  QAccessibleEvent shown(announcement_, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
}

}  // namespace quorvane::ui
