#include "window/Program.h"

#include <QApplication>

#include "window/Main.h"
#include "window/ProgramIdentity.h"

namespace quorvane {

int runProgram(ui::OpenFileDialog& openFileDialog, ui::ErrorBox& errorBox) {
  identifyProgram();
  TSpellfm Spellfm(openFileDialog, errorBox);
  if (Spellfm.startCancelled()) return 0;
  Spellfm.show();
  return QApplication::exec();
}

}  // namespace quorvane
