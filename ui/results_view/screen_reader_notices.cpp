#include "ui/results_view/screen_reader_notices.h"

#include <QAccessible>

#include "ui/results_view/editable_lines.h"

namespace quorvane::ui {

bool ScreenReaderNotices::listening() const { return QAccessible::isActive(); }

void ScreenReaderNotices::send(QAccessibleEvent& notice) { QAccessible::updateAccessibility(&notice); }

QString ScreenReaderNotices::replacedText(const EditableLines& lines) {
  // The place at the bound is found by summing only the lines before it.
  const TextPosition bound = lines.positionAt(kReplacedTextLength);
  QString text = lines.text({}, bound);
  if (bound != lines.end() && bound.column != lines.lineLength(bound.line)) {
    const qsizetype lastBreak = text.lastIndexOf(u'\n');
    if (lastBreak > 0) text.truncate(lastBreak);
  }
  return text;
}

}  // namespace quorvane::ui
