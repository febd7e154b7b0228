#pragma once

#include <cstddef>
#include <string>

namespace quorvane {

// Threads the program may need at once besides its first: each kind of thread at its most, the
// toolkit's (its pool of painting threads, the window system's reader, the session bus's, the
// open-file dialog's) and the core's (see thread_room.cpp). The core does with fewer, more slowly;
// the toolkit waits for ever for a thread it cannot start.
std::size_t threadsNeeded();

// How many threads the process can start beside the ones it has, counted up to `wanted`: a limit
// on the user's processes (ulimit -u, prlimit --nproc) counts threads too.
std::size_t threadsThatCanStart(std::size_t wanted);

// Why the program cannot start, in a sentence, or the empty text when it can: it checks before the
// toolkit starts a thread of its own.
std::string whyThreadsCannotStart();

}  // namespace quorvane
