#include "window/program.h"

#include <QApplication>

#include "window/failure_box.h"
#include "window/main.h"
#include "window/program_identity.h"
#include "window/program_settings.h"

namespace quorvane {

int runProgram(ui::OpenFileDialog& openFileDialog, ui::ErrorBox& errorBox, std::optional<QByteArray> fileToOpen) {
  identifyProgram();
  ProgramSettings::keepToolkitSettingsUnwritten();
  TSpellfm Spellfm(openFileDialog, errorBox, ui::LoadProgressWindow::kDelay, std::move(fileToOpen));
  if (Spellfm.startCancelled()) return 0;
  // Showing lays the window out and makes it known to screen readers, outside any event.
  runTellingFailure(errorBox, [&] { Spellfm.show(); });
  return QApplication::exec();
}

}  // namespace quorvane
