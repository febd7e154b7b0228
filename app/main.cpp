#include <cstdio>
#include <string>

#include "ui/error_box.h"
#include "ui/open_file_dialog.h"
#include "window/application.h"
#include "window/program.h"
#include "window/thread_room.h"

int main(int argc, char* argv[]) {
  if (const std::string why = quorvane::whyThreadsCannotStart(); !why.empty()) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  quorvane::Application application(argc, argv);
  quorvane::ui::QtOpenFileDialog openFileDialog;
  quorvane::ui::QtErrorBox errorBox;
  return quorvane::runProgram(openFileDialog, errorBox);
}
