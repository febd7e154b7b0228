#include "window/program.h"

#include <QApplication>

#include "window/failure_box.h"
#include "window/main.h"
#include "window/program_identity.h"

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
