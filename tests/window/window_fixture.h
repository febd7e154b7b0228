#pragma once

#include <QAbstractButton>
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "fakes.h"
#include "window/main.h"

namespace quorvane::test {

// A small spell list: names with "fire" in them and one with "fire" only in its categories,
// points in and out of the default range, a heading, an empty line and mixed case.
inline const QByteArray kSpells =
    "Fireball,12,ElFi Co\n"
    "Wildfire,30,ElFi Pm\n"
    "Bone Ward,8,ne\n"
    "Ember Shield,15,he firewall\n"
    "Necrotic Touch,20,Ne Co\n"
    "== Heading ==\n"
    "\n"
    "Raise Dead,300,ne su\n"
    "beta,1,x\n"
    "Gamma,1,x\n";

// The lines the results area shows until a file is loaded.
inline const QStringList kDesignLines{"Lt\tElectricity", "Lu\tLunar magic", "So\tSound-based magic", "Ti\tTime magic",
                                      "Tr\tTravel magic"};

// The spell list's lines as the results area shows them.
QStringList linesOf(const QByteArray& spells);

// The lines of the results area, one a text block; an empty area shows none.
QStringList resultLines(const TSpellfm& window);

// A click on the caption of a check box or radio button, away from its indicator.
void clickCaption(QAbstractButton* button);

// Keeps the test and every thread it starts to the core it runs on now, as under `taskset -c`;
// false where that cannot be done.
bool keepToOneCore();

// A spell file in a folder of its own, removed with it.
class SpellFile {
 public:
  explicit SpellFile(const QByteArray& spells = kSpells);
  QString path() const { return path_; }
  // Another file's path in the same folder.
  QString pathOf(const QString& fileName) const { return QDir(folder_.path()).filePath(fileName); }

 private:
  QTemporaryDir folder_;
  QString path_;
};

// The main window, started on a spell file written for the test (or on a name of the test's
// choosing), shown and active.
class WindowFixture {
 public:
  // Starts on a file holding `spells`.
  explicit WindowFixture(const QByteArray& spells = kSpells);
  // Starts with the dialog answering `answer` (relative to the test's folder) or cancelled.
  struct Answer {
    std::optional<QString> fileName;
  };
  explicit WindowFixture(Answer answer);

  TSpellfm& window() { return *window_; }
  TSpellfm* operator->() { return window_.get(); }
  QString path(const QString& fileName) const { return file_.pathOf(fileName); }
  ScriptedOpenFileDialog& dialog() { return *dialog_; }
  RecordingErrorBox& errorBox() { return errorBox_; }

  // Shows the window and waits until it is active, as the program does after start-up.
  void show();

 private:
  SpellFile file_;
  std::unique_ptr<ScriptedOpenFileDialog> dialog_;
  RecordingErrorBox errorBox_;
  std::unique_ptr<TSpellfm> window_;
};

}  // namespace quorvane::test
