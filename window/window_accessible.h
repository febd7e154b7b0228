#pragma once

namespace quorvane {

// Makes screen readers see the main window as a frame named with its title. Safe to call
// repeatedly.
void installWindowAccessibility();

}  // namespace quorvane
