#pragma once

#include <QString>

namespace quorvane {

// What the program keeps of the user's between runs, in a file of its own in the user's XDG
// config folder (quorvane/quorvane.conf): the folder of the list opened last.
class ProgramSettings {
 public:
  QString lastListFolder() const;
  void setLastListFolder(const QString& folder);

  // The toolkit's own dialogs keep their history in a settings file of the toolkit's, unasked;
  // from now on they find none and keep none, so the program writes no settings but its own.
  static void keepToolkitSettingsUnwritten();
};

// The folder the open-file dialog starts in: the program's own folder when it holds a .txt file
// (as the bundled layout does), otherwise the folder of the list opened last while it exists,
// otherwise the user's documents folder (the home folder while there is none).
QString initialDialogFolder(const QString& programFolder, const QString& lastListFolder);

}  // namespace quorvane
