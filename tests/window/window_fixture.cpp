/*
 * Writes a spell list into a temporary folder, starts the main window on it and reads back the
 * lines it shows. A fixture makes the file first, then the dialog answering with its path, then
 * the window, which is handed that dialog. Setup that fails stops the test program through qFatal.
 */
#include "window_fixture.h"

#include <sched.h>

#include <QFile>
#include <QTest>

#include "ui/results_view/results_view.h"

namespace quorvane::test {

QStringList linesOf(const QByteArray& spells) {
  QStringList lines = QString::fromLatin1(spells).split(u'\n');
  // "a\nb\n" splits into "a", "b" and an empty string; the last is no line of the list.
  if (spells.endsWith('\n')) lines.removeLast();
  return lines;
}

QStringList resultLines(const TSpellfm& window) {
  QStringList lines;
  const ui::ResultsView& results = *window.ResultsMemo;
  if (results.characterCount() == 0) return lines;
  for (qsizetype i = 0; i < results.lineCount(); ++i) lines << results.lineText(i);
  return lines;
}

void clickCaption(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 3, button->height() / 2));
}

bool keepToOneCore() {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  // Pid 0 means the calling thread; threads already running keep their own mask.
  return sched_setaffinity(0, sizeof one, &one) == 0;
}

SpellFile::SpellFile(const QByteArray& spells) : path_(folder_.filePath(QStringLiteral("spells.txt"))) {
  QFile out(path_);
  if (!out.open(QIODevice::WriteOnly) || out.write(spells) != spells.size())
    qFatal("cannot write the test's spell file");
}

WindowFixture::WindowFixture(const QByteArray& spells) : file_(spells) {
  dialog_ = std::make_unique<ScriptedOpenFileDialog>(file_.path());
  window_ = std::make_unique<TSpellfm>(*dialog_, errorBox_);
}

// file_ is still written, with kSpells; without a name `chosen` stays empty, which cancels the
// dialog.
WindowFixture::WindowFixture(Answer answer) {
  std::optional<QString> chosen;
  if (answer.fileName) chosen = path(*answer.fileName);
  dialog_ = std::make_unique<ScriptedOpenFileDialog>(chosen);
  window_ = std::make_unique<TSpellfm>(*dialog_, errorBox_);
}

void WindowFixture::show() {
  window_->show();
  window_->activateWindow();
  if (!QTest::qWaitForWindowActive(window_.get())) qFatal("the main window did not become active");
}

}  // namespace quorvane::test
