// The program as a screen-reader test meets it: the real window and event loop, with the
// open-file dialog answered by the spell file named on the command line.
#include "fakes.h"
#include "window/application.h"
#include "window/program.h"

int main(int argc, char* argv[]) {
  quorvane::Application application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() != 2) return 2;
  quorvane::test::ScriptedOpenFileDialog openFileDialog(arguments.at(1));
  quorvane::ui::QtErrorBox errorBox;
  return quorvane::runProgram(openFileDialog, errorBox);
}
