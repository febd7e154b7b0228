#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace quorvane {

// The turn on a core that a thread asking for short turns asks for.
inline constexpr std::chrono::microseconds kShortTimeSlice{1000};

// Asks the scheduler to run the calling thread in short turns on its core. A thread that works in
// brief bursts and then sleeps, as a search's threads and the window's do, then takes its core at
// once when it wakes on a busy machine, from a thread whose longer turn (3 ms by default) would
// otherwise run to its end first; it gets no more of the processor for it. The kernel has kept
// such a turn since Linux 6.12; before, or under a policy other than the ordinary one, nothing
// changes.
void askForShortTimeSlices();

// The turn the scheduler keeps for the calling thread, where it tells.
std::optional<std::chrono::nanoseconds> timeSliceOfThisThread();

}  // namespace quorvane
