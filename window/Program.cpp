#include "window/Program.h"

#include <QApplication>

#include "window/FailureBox.h"
#include "window/Main.h"
#include "window/ProgramIdentity.h"

namespace quorvane {

int runProgram(ui::OpenFileDialog& openFileDialog, ui::ErrorBox& errorBox) {
  identifyProgram();
  TSpellfm Spellfm(openFileDialog, errorBox);
  if (Spellfm.startCancelled()) return 0;
  // Showing lays the window out and makes it known to screen readers, outside any event.
  runTellingFailure(errorBox, [&] { Spellfm.show(); });
  return QApplication::exec();
}

}  // namespace quorvane
