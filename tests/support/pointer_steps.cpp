/*
 * Plays a whole list of steps through one xdotool process and, if that fails, runs a second one
 * that releases the left button and Ctrl.
 */
#include "pointer_steps.h"

#include <QProcess>
#include <QTest>

#include "helper_process.h"

namespace quorvane::test {

namespace {

// Whether xdotool played every step in time.
bool xdotool(const QStringList& arguments, const QProcessEnvironment& environment) {
  QProcess tool;
  tool.setProcessEnvironment(environment);
  tool.start(QStringLiteral("xdotool"), arguments);
  // qWaitFor keeps this program's events running, which a blocking waitForFinished would not.
  if (QTest::qWaitFor([&] { return tool.state() == QProcess::NotRunning; }, 30000)) {
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
  }
  tool.kill();
  tool.waitForFinished();
  return false;
}

}  // namespace

bool playPointerSteps(const QStringList& steps, const QProcessEnvironment& environment) {
  QStringList arguments;
  // "mousemove 10 20" becomes the five arguments mousemove, 10, 20, sleep and 0.2.
  for (const QString& step : steps) arguments << step.split(u' ') << QStringLiteral("sleep") << QStringLiteral("0.2");
  if (xdotool(arguments, environment)) return true;
  xdotool({QStringLiteral("mouseup"), QStringLiteral("1"), QStringLiteral("keyup"), QStringLiteral("ctrl")},
          environment);
  return false;
}

}  // namespace quorvane::test
