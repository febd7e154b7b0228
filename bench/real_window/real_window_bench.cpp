// The real program measured from outside, as its users run it, on generated spell lists: the time
// from a key sent to the new count painted in the status line, and what a save of the list shown
// does to the window. Several programs (an older build beside a newer one) are measured by turns,
// in the same minutes. Always exits 0: the figures are reported beside their targets.
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <cstdio>
#include <map>

#include "figures.h"
#include "keystroke_rounds.h"
#include "program_window.h"
#include "reload_rounds.h"
#include "spell_list_files.h"

namespace {

using namespace quorvane::bench;

// One program to measure. The label heads its column and is the key its rounds are gathered under,
// so two programs need different labels; the layout stays empty until main has found it by a first
// start.
struct Program {
  QString label;
  QString path;
  WindowLayout layout;
};

struct Options {
  std::vector<std::size_t> keystrokeLines{1'000'000, 10'000'000, 40'000'000};
  std::vector<std::size_t> reloadLines{10'000'000, 40'000'000};
  int rounds = 3;
  // Odd saves are watched without typing and even ones are typed into, so 4 saves over 3 rounds
  // give 6 reloads of each kind, and a single save gives no typed one.
  int saves = 4;
  // The pause before each key typed on, as a typist leaves between keys; none by default, each key
  // going as soon as the one before has painted its count.
  std::chrono::milliseconds keyGap{0};
  // Whether the benchmark asks for the programs' accessibility events, as a screen reader does.
  bool screenReader = false;
  QString folder = QDir::tempPath() + QStringLiteral("/real_window_bench");
  std::vector<Program> programs;
};

// The line counts named here repeat the defaults in Options, so a change to one needs the other.
constexpr const char* kUsage =
    "usage: real_window_bench [--keystrokes LINES,...] [--reloads LINES,...] [--rounds N] [--saves N]\n"
    "                         [--key-gap MS] [--folder DIR] [--screen-reader] LABEL=PROGRAM...\n"
    "Measures each quorvane PROGRAM (an older build beside a newer one, by turns) on generated lists of\n"
    "LINES lines kept in DIR: keystrokes to the count painted (1M, 10M, 40M lines by default; none with\n"
    "an empty list) and saves of the list shown (10M and 40M lines). Pictures of wrong frames go to DIR.\n"
    "The programs answer questions over AT-SPI; with --screen-reader they also send every event, as\n"
    "to a screen reader listening. With --key-gap each key typed on or Backspace comes MS ms after the\n"
    "paint of the one before, as a typist's would, rather than at once.\n";

// Empty parts are skipped, so an empty argument gives an empty list and that kind of measurement
// is left out; "1000,,5000" gives 1000 and 5000.
std::vector<std::size_t> linesOf(const QString& text) {
  std::vector<std::size_t> lines;
  for (const QString& count : text.split(u',', Qt::SkipEmptyParts)) lines.push_back(count.toULongLong());
  return lines;
}

// Gives nothing for an unknown argument, for an option whose value is missing, and when no program
// is named; main then prints the usage.
std::optional<Options> optionsOf(const QStringList& arguments) {
  Options options;
  for (qsizetype index = 1; index < arguments.size(); ++index) {
    const QString& argument = arguments[index];
    // True when something follows an option. "--rounds" as the last argument matches no branch and
    // ends in the refusal below, so the ++index in the branches stays within the list.
    const bool valued = argument.startsWith(QStringLiteral("--")) && index + 1 < arguments.size();
    if (argument == QStringLiteral("--keystrokes") && valued) {
      options.keystrokeLines = linesOf(arguments[++index]);
    } else if (argument == QStringLiteral("--reloads") && valued) {
      options.reloadLines = linesOf(arguments[++index]);
    } else if (argument == QStringLiteral("--rounds") && valued) {
      // Text that is no number becomes 0 here, which the check after the loop refuses.
      options.rounds = arguments[++index].toInt();
    } else if (argument == QStringLiteral("--key-gap") && valued) {
      options.keyGap = std::chrono::milliseconds(arguments[++index].toInt());
    } else if (argument == QStringLiteral("--saves") && valued) {
      options.saves = arguments[++index].toInt();
    } else if (argument == QStringLiteral("--screen-reader")) {
      options.screenReader = true;
    } else if (argument == QStringLiteral("--folder") && valued) {
      options.folder = arguments[++index];
    } else if (argument.contains(u'=') && !argument.startsWith(u'-')) {
      // Only the first '=' divides: "new=/opt/a=b/quorvane" gives the label "new" and the path
      // "/opt/a=b/quorvane".
      options.programs.push_back({argument.section(u'=', 0, 0), argument.section(u'=', 1), {}});
    } else {
      return std::nullopt;
    }
  }
  if (options.programs.empty() || options.rounds < 1 || options.saves < 1) return std::nullopt;
  return options;
}

// Whole millions are shortened, 10000000 to "10M lines"; other counts are written out, 1500000 as
// "1500000 lines".
std::string millions(std::size_t lines) {
  return lines % 1'000'000 == 0 ? std::to_string(lines / 1'000'000) + "M lines" : std::to_string(lines) + " lines";
}

// The programs in turn, each round in the other order, so that neither always comes first.
std::vector<const Program*> turnOrder(const std::vector<Program>& programs, int round) {
  // The pointers lead into the caller's vector, which must not grow or move while the order is in
  // use.
  std::vector<const Program*> order;
  for (const Program& program : programs) order.push_back(&program);
  // Rounds count from 0: programs A and B go A, B in round 0 and B, A in round 1.
  if (round % 2 == 1) std::reverse(order.begin(), order.end());
  return order;
}

std::vector<int> widthsFor(const std::vector<Program>& programs) {
  std::vector<int> widths{44, 6};
  for (std::size_t i = 0; i < programs.size(); ++i) widths.push_back(30);
  return widths;
}

std::vector<std::string> heading(const std::vector<Program>& programs) {
  std::vector<std::string> row{"", "target"};
  for (const Program& program : programs) row.push_back(program.label.toStdString());
  return row;
}

// Runs every round first and prints the table after, since a row needs the figures of all
// programs. The expected counts are worked out once, before the rounds, so that this work doesn't
// load the machine during one.
void measureKeystrokes(quorvane::test::AtspiSession& session, const Options& options, std::size_t lines) {
  const SpellListFiles files = spellListFiles(options.folder, lines);
  const ExpectedCounts expected = expectedCounts(files);
  std::map<QString, std::vector<KeystrokeRound>> rounds;
  for (int round = 0; round < options.rounds; ++round) {
    for (const Program* program : turnOrder(options.programs, round)) {
      rounds[program->label].push_back(
          keystrokeRound(session, program->path, program->layout, files, expected, options.keyGap));
      const KeystrokeRound& done = rounds[program->label].back();
      std::printf("  round %d, %s: load %.2f%s%s\n", round + 1, qPrintable(program->label), done.loadAverage,
                  done.failure.isEmpty() ? "" : ", failed: ", qPrintable(done.failure));
      std::fflush(stdout);
    }
  }
  // A frame at 60 Hz within ten million lines, two beyond.
  const double target = lines > 10'000'000 ? 33.3 : 16.7;
  std::printf("\nKeystroke to the new count painted in the status line, %s (%zu bytes), ms, median (range)\n",
              millions(lines).c_str(), files.bytes);
  const std::vector<int> widths = widthsFor(options.programs);
  printRow(heading(options.programs), widths);
  const std::vector<std::string> names = keystrokeNames();
  std::vector<std::string> wrongCounts;
  for (std::size_t step = 0; step < names.size(); ++step) {
    // to_string writes six decimals, so the first four characters of "16.700000" give "16.7"; a
    // target of 100 or more would need another cut.
    std::vector<std::string> row{names[step], "< " + std::to_string(target).substr(0, 4)};
    for (const Program& program : options.programs) {
      Figures figures;
      for (const KeystrokeRound& round : rounds[program.label]) {
        // A round that failed can hold fewer keystrokes than there are names; its missing steps
        // are passed on as absent figures.
        const bool given = step < round.keystrokes.size();
        figures.add(given ? round.keystrokes[step].milliseconds : std::nullopt);
        if (given && round.keystrokes[step].milliseconds && !round.keystrokes[step].countRight) {
          wrongCounts.push_back(program.label.toStdString() + ": " + names[step]);
        }
      }
      row.push_back(figures.summary());
    }
    printRow(row, widths);
  }
  // The two memory rows differ only in the field read, so the loop carries a pointer to the member
  // and reads it with .*peak.
  for (const auto& [what, target, peak] :
       {std::tuple{"peak memory after load and search, x file", "< 2.5", &KeystrokeRound::peakAfterFirstSearch},
        std::tuple{"peak memory after every keystroke, x file", "< 2.5", &KeystrokeRound::peakAtEnd}}) {
    std::vector<std::string> row{what, target};
    for (const Program& program : options.programs) {
      Figures figures;
      for (const KeystrokeRound& round : rounds[program.label]) {
        // A peak of 0 means that none was read and is passed on as absent. Otherwise it is taken
        // relative to the list's size: a peak of 1.5 GB on a 1 GB list gives 1.5.
        figures.add(round.*peak > 0 ? std::optional(round.*peak / static_cast<double>(files.bytes)) : std::nullopt);
      }
      row.push_back(figures.summary(2));
    }
    printRow(row, widths);
  }
  std::vector<std::string> loads{"load average (1 min) at each round", ""};
  for (const Program& program : options.programs) {
    Figures figures;
    for (const KeystrokeRound& round : rounds[program.label]) figures.add(round.loadAverage);
    loads.push_back(figures.summary(2));
  }
  printRow(loads, widths);
  if (wrongCounts.empty()) {
    std::printf("Every count timed was the right one, as the status line told it over AT-SPI afterwards.\n");
  }
  for (const std::string& wrong : wrongCounts) std::printf("WRONG COUNT or a later paint: %s\n", wrong.c_str());
  std::printf("\n");
  std::fflush(stdout);
}

// Gathers each program's reloads over all rounds in one vector, typed into or not; most rows below
// choose between them by the typing flag.
void measureReloads(quorvane::test::AtspiSession& session, const Options& options, std::size_t lines) {
  const SpellListFiles files = spellListFiles(options.folder, lines);
  std::map<QString, std::vector<Reload>> reloads;
  for (int round = 0; round < options.rounds; ++round) {
    for (const Program* program : turnOrder(options.programs, round)) {
      // The label with the round number goes into the names of the frame pictures, so that rounds
      // don't overwrite each other's: "new-round-1" for the first round of "new".
      const ReloadRounds done =
          reloadRounds(session, program->path, program->layout, files, options.saves, options.folder,
                       QStringLiteral("%1-round-%2").arg(program->label).arg(round + 1));
      std::vector<Reload>& kept = reloads[program->label];
      // Reloads kept before a failure still count, so a failed round can add fewer than the
      // others.
      kept.insert(kept.end(), done.reloads.begin(), done.reloads.end());
      std::printf("  round %d, %s: load %.2f%s%s\n", round + 1, qPrintable(program->label),
                  done.reloads.empty() ? loadAverage() : done.reloads.front().loadAverage,
                  done.failure.isEmpty() ? "" : ", failed: ", qPrintable(done.failure));
      std::fflush(stdout);
    }
  }
  std::printf("\nA save of the list shown (renamed over it), \"fire\" typed, %s (%zu bytes)\n", millions(lines).c_str(),
              files.bytes);
  const std::vector<int> widths = widthsFor(options.programs);
  printRow(heading(options.programs), widths);
  // A row of the reloads typed into or not, each program's median of `figure`.
  const auto medianRow = [&](const char* what, const char* target, bool typing, int decimals,
                             std::optional<double> (*figure)(const Reload&)) {
    std::vector<std::string> cells{what, target};
    for (const Program& program : options.programs) {
      Figures figures;
      for (const Reload& reload : reloads[program.label]) {
        if (reload.typing == typing) figures.add(figure(reload));
      }
      cells.push_back(figures.summary(decimals));
    }
    printRow(cells, widths);
  };
  // A row of each program's sum of `part` out of the sum of `whole`.
  const auto sumRow = [&](const char* what, const char* target, int (*part)(const Reload&),
                          int (*whole)(const Reload&)) {
    std::vector<std::string> cells{what, target};
    for (const Program& program : options.programs) {
      // Sums rather than a median: 0 of 40 frames in one reload and 2 of 60 in another read "2 of
      // 100".
      int parts = 0, wholes = 0;
      for (const Reload& reload : reloads[program.label]) {
        parts += part(reload);
        wholes += whole(reload);
      }
      cells.push_back(std::to_string(parts) + " of " + std::to_string(wholes));
    }
    printRow(cells, widths);
  };
  std::vector<std::string> keys{"keys typed at 0.1/0.7/1.2/2.2 s arrived", "all"};
  for (const Program& program : options.programs) {
    // Counts, for each key, the typed reloads in which it reached the name edit. With 6 such
    // reloads and the third key lost once, the cell reads "6/6/5/6 of 6".
    std::array<int, kKeysTyped> arrived{};
    int typed = 0;
    for (const Reload& reload : reloads[program.label]) {
      if (!reload.typing) continue;
      ++typed;
      for (std::size_t key = 0; key < kKeysTyped; ++key) arrived[key] += reload.keysArrived[key] ? 1 : 0;
    }
    std::string cell;
    for (const int count : arrived) cell += (cell.empty() ? "" : "/") + std::to_string(count);
    keys.push_back(cell + " of " + std::to_string(typed));
  }
  printRow(keys, widths);
  // Only plain saves are judged: while typing, the results can change with each key, so a frame
  // that is neither old nor new is no error there. Typed reloads therefore add no frames to the
  // whole.
  sumRow(
      "results frames neither old nor new hits", "0", [](const Reload& r) { return r.wrongFrames; },
      [](const Reload& r) { return r.typing ? 0 : r.frames; });
  // The longest wait for an answer over AT-SPI between the save and the last paint of the results.
  medianRow("longest stall of the window, ms", "< 50", false, 0,
            [](const Reload& r) { return std::optional(r.longestStallMs); });
  medianRow("longest stall while typing, ms", "< 50", true, 0,
            [](const Reload& r) { return std::optional(r.longestStallMs); });
  // The same probe over the 400 ms before the save, as a base to hold the stalls against.
  medianRow("longest answer before the save, ms", "", false, 1,
            [](const Reload& r) { return std::optional(r.stallBeforeMs); });
  // Stays absent for a reload in which no frame matched the final picture of the results.
  medianRow("save to the new hits painted, ms", "", false, 0, [](const Reload& r) { return r.toNewHitsMs; });
  sumRow(
      "counts right at the end", "all", [](const Reload& r) { return r.countRight ? 1 : 0; },
      [](const Reload&) { return 1; });
  for (const bool typing : {false, true}) {
    medianRow(typing ? "load average (1 min), saves typed into" : "load average (1 min), saves", "", typing, 2,
              [](const Reload& r) { return std::optional(r.loadAverage); });
  }
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace

// Bad arguments end with 2 and a folder that can't be made with 1; after that every return gives
// 0, also when the session or a window fails, with the reason on standard output.
int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  std::optional<Options> options = optionsOf(application.arguments());
  if (!options) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (!QDir().mkpath(options->folder)) {
    std::fprintf(stderr, "cannot make %s\n", qPrintable(options->folder));
    return 1;
  }
  quorvane::test::AtspiSession session(options->screenReader ? quorvane::test::AtspiSession::Events::Listened
                                                             : quorvane::test::AtspiSession::Events::NotAsked);
  if (!session.failure().isEmpty()) {
    std::printf("Not measured: %s\n", qPrintable(session.failure()));
    return 0;
  }
  // Finding the layout over the bus is slow, and the layout doesn't depend on the list, so a list
  // of 1000 lines does for it.
  const SpellListFiles small = spellListFiles(options->folder, 1000);
  for (Program& program : options->programs) {
    const std::optional<WindowLayout> layout = ProgramWindow::layoutOf(session, program.path, small.list);
    // One program without a layout ends the whole run, as its main window couldn't be told by its
    // size later, nor its controls clicked.
    if (!layout) {
      std::printf("Not measured: %s showed no window with the controls looked for\n", qPrintable(program.path));
      return 0;
    }
    program.layout = *layout;
  }
  std::printf("Programs:");
  for (const Program& program : options->programs)
    std::printf(" %s = %s;", qPrintable(program.label), qPrintable(program.path));
  std::printf(
      " %s; load average %.2f at the start; timings taken while others use the machine run high\n\n",
      options->screenReader ? "accessibility events sent, as to a screen reader" : "no accessibility events asked for",
      loadAverage());
  for (const std::size_t lines : options->keystrokeLines) measureKeystrokes(session, *options, lines);
  for (const std::size_t lines : options->reloadLines) measureReloads(session, *options, lines);
  return 0;
}
