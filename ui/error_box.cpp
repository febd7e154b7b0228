#include "ui/error_box.h"

#include <QLabel>
#include <QMessageBox>

namespace quorvane::ui {

namespace {

// Runs of more characters than this without a space, such as a long path, could not be wrapped
// and would be cut at the box's edge.
constexpr qsizetype kLongestUnbroken = 40;
constexpr QChar kZeroWidthSpace(0x200B);

// The text with places to wrap at, which show nothing, inside every run too long for a line:
// after each "/" and, where a run has none for long, after every so many characters. A text
// without such runs is shown exactly as it stands.
QString breakableAnywhere(const QString& text) {
  QString breakable;
  breakable.reserve(text.size());
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype end = start;
    while (end < text.size() && !text.at(end).isSpace()) ++end;
    const QStringView run = QStringView(text).sliced(start, end - start);
    if (run.size() <= kLongestUnbroken) {
      breakable += run;
    } else {
      qsizetype sinceBreak = 0;
      for (qsizetype i = 0; i < run.size(); ++i) {
        breakable += run[i];
        ++sinceBreak;
        if (i + 1 < run.size() && (run[i] == u'/' || sinceBreak >= kLongestUnbroken)) {
          breakable += kZeroWidthSpace;
          sinceBreak = 0;
        }
      }
    }
    while (end < text.size() && text.at(end).isSpace()) breakable += text.at(end++);
    start = end;
  }
  return breakable;
}

}  // namespace

void QtErrorBox::show(const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Critical, caption, breakableAnywhere(text), QMessageBox::Ok);
  // The text holds file names and the system's words, which are never markup.
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace quorvane::ui
