#include <QByteArray>
#include <QList>
#include <cstdio>
#include <optional>
#include <string>

#include "quorvane/time_slice.h"
#include "ui/error_box.h"
#include "ui/open_file_dialog.h"
#include "window/application.h"
#include "window/command_line.h"
#include "window/display_failure.h"
#include "window/program.h"
#include "window/thread_room.h"

namespace {

void print(std::FILE* stream, const QByteArray& text) { std::fwrite(text.constData(), 1, text.size(), stream); }

}  // namespace

// `quorvane [OPTION]... [--] [FILE]`: with a file, that list is loaded at start instead of asking
// for one. The name is taken as its bytes, as the file system spells it, whatever their encoding.
int main(int argc, char* argv[]) {
  QList<QByteArray> arguments;
  for (int i = 1; i < argc; ++i) arguments.append(QByteArray(argv[i]));
  const quorvane::CommandLine commandLine = quorvane::readCommandLine(arguments);
  switch (commandLine.action) {
    case quorvane::CommandLine::Action::ShowHelp:
      print(stdout, quorvane::helpText());
      return 0;
    case quorvane::CommandLine::Action::ShowVersion:
      print(stdout, quorvane::versionText());
      return 0;
    case quorvane::CommandLine::Action::ShowUsageError:
      print(stderr, commandLine.usageError + '\n');
      return quorvane::kUsageErrorExitCode;
    case quorvane::CommandLine::Action::Run:
      break;
  }
  if (const std::string why = quorvane::whyThreadsCannotStart(); !why.empty()) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  // The window's thread handles one event at a time in brief bursts, each a search perhaps, and
  // waits for the next.
  quorvane::askForShortTimeSlices();
  // The toolkit is given the program's name alone, so that it takes none of the arguments.
  int toolkitArgumentCount = 1;
  char* toolkitArguments[] = {argv[0], nullptr};
  std::optional<quorvane::DisplayFailureWatch> displayFailureWatch(std::in_place);
  quorvane::Application application(toolkitArgumentCount, toolkitArguments);
  displayFailureWatch.reset();
  quorvane::ui::QtOpenFileDialog openFileDialog;
  quorvane::ui::QtErrorBox errorBox;
  return quorvane::runProgram(openFileDialog, errorBox, commandLine.file);
}
