#pragma once

#include <QByteArray>
#include <optional>

namespace quorvane {

namespace ui {
class ErrorBox;
class OpenFileDialog;
}  // namespace ui

// Creates the main window, which loads `fileToOpen` (a path as the file system spells it) or asks
// for the spell file, shows it and runs the event loop until it is closed. Returns the program's
// exit code: 0, also when the user cancels the dialog.
int runProgram(ui::OpenFileDialog& openFileDialog, ui::ErrorBox& errorBox,
               std::optional<QByteArray> fileToOpen = std::nullopt);

}  // namespace quorvane
