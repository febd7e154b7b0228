#pragma once

#include <cstdint>
#include <string_view>

namespace quorvane {

// What a spell file costs once it is loaded, both its orders are worked out, and a search that hits
// every line is made while the list of every line is shown, as Search::memoryUsed and the hit lists
// count it (a test holds real files to it).
// Each byte of the file is held once, line endings dropped; while the file is loaded, twice for a
// moment, as read and as kept.
inline constexpr std::uintmax_t kBytesHeldPerFileByte = 2;
// Each line holds its index entry (16 bytes), its place in each of the two orders (4 bytes each),
// in the hits shown and in those of the search being made (4 bytes each), and its hit flag (one
// bit): 32.1 bytes, rounded up.
inline constexpr std::uintmax_t kBytesHeldPerLine = 33;
// The results area's first fill counts as a fixed amount, as for an area that lays out only the
// lines on screen: showing and painting the window with a screenful of 255-character lines took
// 27 MB of address space (the toolkit's painting threads, fonts, the backing store), 3 MB resident.
inline constexpr std::uintmax_t kBytesForFirstFill = 32u << 20;

// The bytes needed to load, order, search and show a file of `fileBytes` bytes in `lines` lines.
std::uintmax_t bytesToHold(std::uintmax_t fileBytes, std::uintmax_t lines);

// The lines the bytes of a file make at most: one for each line feed and each carriage return not
// followed by one, and one for a last line without an ending.
std::uintmax_t linesAtMost(std::string_view bytes);

// The memory this process can still have: the smaller of the memory available on the computer
// (MemAvailable) and what its address-space limit leaves beyond what it has mapped already.
std::uintmax_t memoryRoom();

// Hands the memory the C library keeps after it was freed back to the system, so that what a
// large piece of work took is no longer resident once the work has ended.
void returnFreedMemory();

}  // namespace quorvane
