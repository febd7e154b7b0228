#pragma once

#include <exception>

namespace quorvane {

namespace ui {
class ErrorBox;
}  // namespace ui

// Sets memory aside for telling of a failure when memory has run out: tellFailure hands it back
// while the box shows, and sets it aside again after.
void setAsideMemoryForFailures();

// Tells the user what stopped a piece of work: the failure's message, or plain words when memory
// ran out, followed by ".", in an error box captioned with the program title. A failure while
// another failure's box is up (a repaint behind the box that fails again) is not told twice, and
// one whose box cannot be shown either is dropped.
void tellFailure(ui::ErrorBox& errorBox, const std::exception& failure) noexcept;

// The one guard where failures end: runs `work` and tells of the failure that stops it.
template <typename Work>
void runTellingFailure(ui::ErrorBox& errorBox, Work&& work) {
  try {
    work();
  } catch (const std::exception& failure) {
    tellFailure(errorBox, failure);
  }
}

}  // namespace quorvane
