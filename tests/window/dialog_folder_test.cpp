// Where the open-file dialog starts, what the program keeps for that between runs, and that it
// keeps nothing else. The program's folder holds no spell list but where a test puts one.

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "ui/error_box.h"
#include "ui/open_file_dialog.h"
#include "window/program.h"
#include "window_fixture.h"
#include "window_test_main.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) qFatal("cannot write a test file");
}

// The folder the dialog is asked to start in when a window starts now.
QString startingFolder() {
  ScriptedOpenFileDialog cancelled(std::nullopt);
  RecordingErrorBox errorBox;
  const TSpellfm window(cancelled, errorBox);
  return cancelled.asked.at(0).initialFolder;
}

// Opens the list at `path` in a window of its own, which then closes.
void openOnce(const QString& path) {
  ScriptedOpenFileDialog dialog(path);
  RecordingErrorBox errorBox;
  const TSpellfm window(dialog, errorBox);
  if (!errorBox.shown.empty()) qFatal("the list did not open");
}

// Every file below `folder`, relative to it.
QStringList filesBelow(const QString& folder) {
  QStringList files;
  QDirIterator each(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (each.hasNext()) files << QDir(folder).relativeFilePath(each.next());
  files.sort();
  return files;
}

}  // namespace

class DialogFolderTest : public QObject {
  Q_OBJECT

 private slots:
  // Each test starts as a user new to the program: no settings, a home with a documents folder.
  void init() {
    home_ = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(home_->path()).mkpath(QStringLiteral("Documents")));
    QVERIFY(QDir(home_->path()).mkpath(QStringLiteral("config")));
    qputenv("HOME", QFile::encodeName(home_->path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_->filePath(QStringLiteral("config"))));
    qunsetenv("XDG_DOCUMENTS_DIR");
  }
  void cleanup() {
    QFile::remove(programsSpellList());
    home_.reset();
  }

  void theDialogStartsInTheProgramsFolderWhenItHoldsASpellList() {
    const SpellFile elsewhere;
    openOnce(elsewhere.path());
    writeFile(programsSpellList(), kSpells);
    QCOMPARE(startingFolder(), QCoreApplication::applicationDirPath());
  }

  void otherwiseInTheFolderOfTheListOpenedLast() {
    const SpellFile first;
    const SpellFile last;
    openOnce(first.path());
    openOnce(last.path());
    QCOMPARE(startingFolder(), QFileInfo(last.path()).absolutePath());
  }

  void theFolderOfTheListOpenedLastIsKeptBetweenRunsInTheProgramsOwnSettings() {
    const SpellFile last;
    openOnce(last.path());
    QSettings kept(home_->filePath(QStringLiteral("config/quorvane/quorvane.conf")), QSettings::IniFormat);
    QCOMPARE(kept.value(QStringLiteral("lastListFolder")).toString(), QFileInfo(last.path()).absolutePath());
  }

  void otherwiseInTheDocumentsFolder() { QCOMPARE(startingFolder(), home_->filePath(QStringLiteral("Documents"))); }

  void aFolderOfTheLastListThatIsGoneMeansTheDocumentsFolder() {
    {
      const SpellFile gone;
      openOnce(gone.path());
    }
    QCOMPARE(startingFolder(), home_->filePath(QStringLiteral("Documents")));
  }

  void aListThatFailedToOpenIsNotKept() {
    const SpellFile last;
    openOnce(last.path());
    const QTemporaryDir other;
    ScriptedOpenFileDialog dialog(QDir(other.path()).filePath(QStringLiteral("missing.txt")));
    RecordingErrorBox errorBox;
    { const TSpellfm window(dialog, errorBox); }
    QCOMPARE(startingFolder(), QFileInfo(last.path()).absolutePath());
  }

  // The toolkit's dialog keeps a history of its own unless kept from it: the program, started,
  // answered in that dialog and closed, leaves only its own settings file.
  void theProgramWritesNoSettingsButItsOwn() {
    const SpellFile list;
    QTimer answer;
    bool answered = false;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog != nullptr && !answered) {
        answered = true;
        dialog->setDirectory(QFileInfo(list.path()).absolutePath());
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QTest::keyClicks(name, QStringLiteral("spells"));
        QTest::keyClick(name, Qt::Key_Return);
        return;
      }
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<TSpellfm*>(top); window != nullptr && window->isVisible()) window->close();
      }
    });
    answer.start(20);
    ui::QtOpenFileDialog dialog(ui::QtOpenFileDialog::Kind::Widgets);
    RecordingErrorBox errorBox;
    QCOMPARE(runProgram(dialog, errorBox), 0);
    QVERIFY(answered);
    QVERIFY(errorBox.shown.empty());
    QCOMPARE(filesBelow(home_->path()), QStringList{"config/quorvane/quorvane.conf"});
  }

 private:
  static QString programsSpellList() { return QDir(QCoreApplication::applicationDirPath()).filePath("spells.txt"); }

  std::unique_ptr<QTemporaryDir> home_;
};

QUORVANE_WINDOW_TEST_MAIN(DialogFolderTest)
#include "dialog_folder_test.moc"
