/*
 * Turns the arguments after the program's name into a CommandLine, and words the help, version and
 * usage error texts. The parser and the help text build their options from the same two functions,
 * so names and descriptions agree in both. The first case that applies decides: a parse error,
 * then help, then version, then the number of files.
 */
#include "window/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>
#include <algorithm>

namespace quorvane {

namespace {

constexpr const char* kUsage = "quorvane [OPTION]... [--] [FILE]";

QCommandLineOption helpOption() {
  return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Shows this help and exits."));
}

QCommandLineOption versionOption() {
  return QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                            QStringLiteral("Shows the version and exits."));
}

// An option's names as the help writes them: "-h, --help".
QString namesOf(const QCommandLineOption& option) {
  QStringList names;
  // One-letter names take one dash and longer names two, as the parser reads them.
  for (const QString& name : option.names()) names.append(QLatin1String(name.size() == 1 ? "-" : "--") + name);
  return names.join(QStringLiteral(", "));
}

// Arguments are handed to the parser one byte a character, so that any bytes come back unchanged
// from the names it returns and the errors it words; options are ASCII, which this keeps as it is.
QString asCharacters(const QByteArray& argument) { return QString::fromLatin1(argument); }
// Loses nothing only for text whose characters all fit in Latin-1, as those from asCharacters do:
// the byte 0xE9 becomes U+00E9 there and 0xE9 again here.
QByteArray asBytes(const QString& text) { return text.toLatin1(); }

// `what` has to be a whole sentence with its own full stop, since the usage follows it directly.
CommandLine usageError(const QByteArray& what) {
  CommandLine wrong;
  wrong.action = CommandLine::Action::ShowUsageError;
  wrong.usageError = "quorvane: " + what + " Usage: " + kUsage + "; quorvane --help tells more.";
  return wrong;
}

}  // namespace

CommandLine readCommandLine(const QList<QByteArray>& arguments) {
  QCommandLineParser parser;
  // "-reverse" is one unknown option, not seven letters of unknown short ones.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help = helpOption();
  const QCommandLineOption version = versionOption();
  parser.addOption(help);
  parser.addOption(version);
  // The parser takes the first text for the program's name and skips it, so without this one the
  // first real argument would be lost.
  QStringList texts{QStringLiteral("quorvane")};
  for (const QByteArray& argument : arguments) texts.append(asCharacters(argument));
  // Comes before the help check, so an unknown option next to --help is still a usage error.
  if (!parser.parse(texts)) return usageError(asBytes(parser.errorText()));

  CommandLine line;
  // Help and version return before the files are counted, so --help with two files shows the help.
  if (parser.isSet(help)) {
    line.action = CommandLine::Action::ShowHelp;
    return line;
  }
  if (parser.isSet(version)) {
    line.action = CommandLine::Action::ShowVersion;
    return line;
  }
  const QStringList files = parser.positionalArguments();
  if (files.size() > 1)
    return usageError("One spell list is opened at a time, and '" + asBytes(files.at(1)) + "' is a second.");
  if (files.size() == 1) {
    // An empty argument is still a positional one; let through, it would set `file` to a value
    // with no bytes, which is not the same as leaving it unset.
    if (files.front().isEmpty()) return usageError("An empty name names no file.");
    line.file = asBytes(files.front());
  }
  return line;
}

QByteArray helpText() {
  const QList<QCommandLineOption> options{helpOption(), versionOption()};
  const QString endOfOptions = QStringLiteral("--");
  // The widest name column decides: "--" has 2 characters, "-h, --help" 10 and "-v, --version" 13,
  // so the column is 13 wide.
  qsizetype width = endOfOptions.size();
  for (const QCommandLineOption& option : options) width = std::max(width, namesOf(option).size());
  QString text = QStringLiteral(
                     "Usage: %1\n"
                     "Looks things up in your own list of magic spells: shows the spell list FILE in a window,\n"
                     "or asks for one with its open-file dialog when no FILE is named.\n"
                     "\n"
                     "Options:\n")
                     .arg(QLatin1String(kUsage));
  const auto entry = [&](const QString& names, const QString& description) {
    // A negative field width pads on the right, so "-h, --help" gets 3 spaces and the descriptions
    // line up.
    text += QStringLiteral("  %1  %2\n").arg(names, -static_cast<int>(width)).arg(description);
  };
  for (const QCommandLineOption& option : options) entry(namesOf(option), option.description());
  entry(endOfOptions, QStringLiteral("Ends the options: what follows is the FILE, even when it starts with -."));
  text += QStringLiteral(
      "\n"
      "Exit status:\n"
      "  0  the window was closed, or the open-file dialog was cancelled at start\n"
      "  1  the program could not start: no display answered, or not every thread it needs can start\n"
      "  2  the command line was wrong\n"
      "\n"
      "Its manual page, quorvane(1), tells more.\n");
  return text.toUtf8();
}

QByteArray versionText() { return QByteArrayLiteral("quorvane " QUORVANE_VERSION "\n"); }

}  // namespace quorvane
