#include "ui/error_box.h"
#include "ui/open_file_dialog.h"
#include "window/application.h"
#include "window/program.h"

int main(int argc, char* argv[]) {
  quorvane::Application application(argc, argv);
  quorvane::ui::QtOpenFileDialog openFileDialog;
  quorvane::ui::QtErrorBox errorBox;
  return quorvane::runProgram(openFileDialog, errorBox);
}
