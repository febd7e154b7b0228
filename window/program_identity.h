#pragma once

#include <QIcon>
#include <QString>

namespace quorvane {

// The name of the desktop entry that `make install` installs, without ".desktop". Docks and task
// bars match the program's windows to that entry by it.
QString desktopFileName();

// Quorvane's icon, the one its desktop entry names, drawn from the copy built into the program so
// that it shows also where the program is not installed.
QIcon programIcon();

// Gives every window of the program that icon and ties the windows to the desktop entry.
void identifyProgram();

}  // namespace quorvane
