#pragma once

namespace quorvane {

// Makes screen readers see the main window as a frame named with its title, and its status line
// as a status bar whose text they can read. Safe to call repeatedly.
void installWindowAccessibility();

}  // namespace quorvane
