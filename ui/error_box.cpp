#include "ui/error_box.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>

namespace quorvane::ui {

namespace {

// Runs of more characters than this without a space, such as a long path, could not be wrapped
// and would be cut at the box's edge.
constexpr qsizetype kLongestUnbroken = 40;
constexpr QChar kZeroWidthSpace(0x200B);
// The most characters the box shows, some twenty lines: of a longer text it shows both ends.
constexpr qsizetype kLongestShown = 800;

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

// A text too long for the box, shown with its middle left out.
QString shortened(const QString& text) {
  if (text.size() <= kLongestShown) return text;
  const qsizetype kept = kLongestShown / 2;
  return text.left(kept) + QStringLiteral(" \u2026 ") + text.right(kept);
}

// The toolkit's message box, which shows the text with places to wrap at, and its middle left out
// when it is too long for the screen, while it gives the text as it is to screen readers and to
// Ctrl+C.
class MessageBox : public QMessageBox {
 public:
  MessageBox(const QString& caption, const QString& text)
      : QMessageBox(QMessageBox::Critical, caption, breakableAnywhere(shortened(text)), QMessageBox::Ok), text_(text) {
    // The text holds file names and the system's words, which are never markup.
    setTextFormat(Qt::PlainText);
    setWindowModality(Qt::ApplicationModal);
    if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
      label->setAccessibleName(text);
      // What is shown is not all of the text: a part selected of it would not be the text's.
      label->setTextInteractionFlags(Qt::NoTextInteraction);
    }
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Copy)) {
      QGuiApplication::clipboard()->setText(text_);
      return;
    }
    QMessageBox::keyPressEvent(event);
  }

 private:
  QString text_;
};

}  // namespace

void QtErrorBox::show(const QString& caption, const QString& text) { MessageBox(caption, text).exec(); }

}  // namespace quorvane::ui
