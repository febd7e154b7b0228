#include "ui/ErrorBox.h"
#include "ui/OpenFileDialog.h"
#include "window/Application.h"
#include "window/Program.h"

int main(int argc, char* argv[]) {
  quorvane::Application application(argc, argv);
  quorvane::ui::QtOpenFileDialog openFileDialog;
  quorvane::ui::QtErrorBox errorBox;
  return quorvane::runProgram(openFileDialog, errorBox);
}
