#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

namespace quorvane {

// What a command line `quorvane [OPTION]... [--] [FILE]` asks of the program.
struct CommandLine {
  enum class Action { Run, ShowHelp, ShowVersion, ShowUsageError };

  Action action = Action::Run;
  // The spell list to open at start, as the file system spells it; without one the program asks.
  std::optional<QByteArray> file;
  // For ShowUsageError: the one line that says what is wrong, with no line end.
  QByteArray usageError;
};

// The exit code of a program whose command line is wrong.
inline constexpr int kUsageErrorExitCode = 2;

// Reads the arguments that follow the program's name. Every one is the program's own: an option
// the toolkit takes from other programs (-reverse, -platform) is as unknown here as any other. The
// file's name keeps its bytes, UTF-8 or not, and so does an argument a usage error names.
CommandLine readCommandLine(const QList<QByteArray>& arguments);

// What --help and --version print, each ending in a line end.
QByteArray helpText();
QByteArray versionText();

}  // namespace quorvane
