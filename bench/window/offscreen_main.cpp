// The entry of the window benchmarks: the program's own application object on the offscreen
// platform (unless another is asked for), then Google Benchmark's run. The windows it opens keep
// their settings in a folder of the run's own, never in the user's.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <utility>
#include <vector>

#include "bench_application.h"
#include "window/application.h"

namespace quorvane::bench {
namespace {

std::vector<std::function<void()>>& releases() {
  static std::vector<std::function<void()>> pending;
  return pending;
}

}  // namespace

void releaseBeforeApplicationEnds(std::function<void()> release) { releases().push_back(std::move(release)); }

}  // namespace quorvane::bench

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const QTemporaryDir settingsFolder;
  if (!settingsFolder.isValid()) return 1;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(settingsFolder.path()));
  quorvane::Application application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& release : quorvane::bench::releases()) release();
  return 0;
}
