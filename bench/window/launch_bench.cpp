// From launch to the open-file dialog on the screen: the program against the toolkit alone
// showing the same dialog (bare_file_dialog), each started in turn on an X server of its own,
// round after round, so that both meet the same load on the machine.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <optional>
#include <vector>

#include "x_server.h"
#include "x_windows.h"

namespace {

const QString kDialogTitle = QStringLiteral("Select the spell list");

// Both programs start in a folder of the run's own, which holds a spell list: the program opens
// its dialog in its own folder when that holds one, so it is copied there, and the bare program
// is told the folder.
struct LaunchFolder {
  QTemporaryDir folder;
  QString program;
  bool ready = false;

  LaunchFolder() {
    program = folder.filePath(QStringLiteral("quorvane"));
    QFile list(folder.filePath(QStringLiteral("spells.txt")));
    ready = folder.isValid() && QFile::copy(QStringLiteral(QUORVANE_PROGRAM), program) &&
            list.open(QIODevice::WriteOnly) && list.write("Fireball,30,ElFi Co\n") > 0 &&
            QDir(folder.path()).mkpath(QStringLiteral("config"));
  }
};

// Starts `program` on a fresh X server and times it until a window titled as the dialog is
// shown there; nothing if it never shows within a generous while.
std::optional<double> millisecondsToDialog(const LaunchFolder& launch, const QString& program,
                                           const QStringList& arguments) {
  const quorvane::test::XServer server;
  if (!server.failure().isEmpty()) return std::nullopt;
  const quorvane::test::XWindows windows(server.display());
  if (!windows.failure().isEmpty()) return std::nullopt;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), server.display());
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), launch.folder.filePath(QStringLiteral("config")));
  environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setWorkingDirectory(launch.folder.path());
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QElapsedTimer sinceLaunch;
  sinceLaunch.start();
  process.start(program, arguments);
  std::optional<double> shownAfter;
  constexpr qint64 kGiveUpAfter = 20'000;
  while (!shownAfter && sinceLaunch.elapsed() < kGiveUpAfter && process.state() != QProcess::NotRunning) {
    if (windows.shownWindowTitled(kDialogTitle)) {
      shownAfter = static_cast<double>(sinceLaunch.nsecsElapsed()) / 1e6;
    } else {
      QThread::usleep(200);
    }
  }
  process.kill();
  process.waitForFinished();
  return shownAfter;
}

double median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

// Rounds of one launch each, the program first in one round and the bare program in the next.
void BM_LaunchToDialog(benchmark::State& state) {
  const LaunchFolder launch;
  if (!launch.ready) return state.SkipWithError("no folder to launch in");
  constexpr int kRounds = 15;
  std::vector<double> program;
  std::vector<double> bare;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      const auto launchProgram = [&] { return millisecondsToDialog(launch, launch.program, {}); };
      const auto launchBare = [&] {
        return millisecondsToDialog(launch, QStringLiteral(BARE_FILE_DIALOG), {launch.folder.path()});
      };
      const bool programFirst = round % 2 == 0;
      const std::optional<double> first = programFirst ? launchProgram() : launchBare();
      const std::optional<double> second = programFirst ? launchBare() : launchProgram();
      if (!first || !second) return state.SkipWithError("a dialog did not show (is Xvfb installed?)");
      program.push_back(programFirst ? *first : *second);
      bare.push_back(programFirst ? *second : *first);
    }
  }
  state.counters["program_ms"] = median(program);
  state.counters["bare_ms"] = median(bare);
  state.counters["program/bare"] = median(program) / median(bare);
  state.counters["target_program/bare"] = 1.2;
}
BENCHMARK(BM_LaunchToDialog)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
