#include <QByteArray>
#include <cstdio>
#include <optional>
#include <string>

#include "ui/error_box.h"
#include "ui/open_file_dialog.h"
#include "window/application.h"
#include "window/program.h"
#include "window/thread_room.h"

// `quorvane [FILE]`: with a file, that list is loaded at start instead of asking for one. The
// name is taken as its bytes, as the file system spells it, whatever their encoding.
int main(int argc, char* argv[]) {
  if (const std::string why = quorvane::whyThreadsCannotStart(); !why.empty()) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  quorvane::Application application(argc, argv);
  std::optional<QByteArray> fileToOpen;
  if (argc > 1) fileToOpen = QByteArray(argv[1]);
  quorvane::ui::QtOpenFileDialog openFileDialog;
  quorvane::ui::QtErrorBox errorBox;
  return quorvane::runProgram(openFileDialog, errorBox, std::move(fileToOpen));
}
