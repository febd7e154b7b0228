#pragma once

#include <QProcessEnvironment>
#include <QStringList>

namespace quorvane::test {

// Plays `steps`, each a command of xdotool's with its arguments ("mousemove 10 20", "mousedown 1",
// "keydown ctrl"), on the X server `environment` names, a pause after each so that a program takes
// every motion apart, while this program's events go on (a drag may run in it). False when xdotool
// did not play them all in time; what they may have pressed is then let go, so that nothing is
// left held.
bool playPointerSteps(const QStringList& steps, const QProcessEnvironment& environment);

}  // namespace quorvane::test
