#pragma once

#include <cstdint>
#include <string_view>

namespace quorvane {

// What a spell file costs at its costliest moment: while its second order is worked out, a search
// in the first order that hits every line is made, the list of every line still shown. Search's
// memoryUsed and the hit lists count what stays once the orders are worked out, and a test holds
// real files to that.
// Each byte of the file is held once, line endings dropped; twice for a moment while the file is
// loaded, as read and as kept, and while an order is worked out, as the rests of the lines' sort
// keys take about as many bytes as the lines.
inline constexpr std::uintmax_t kBytesHeldPerFileByte = 2;
// Each line holds its index entry (12 bytes), its place in the first order, in the hits shown and
// in those of the search being made (4 bytes each), and its hit flag (one bit); while the second
// order is worked out, its keyed place (16 bytes) and then its place in that order (4 bytes): 44.1
// bytes, rounded up. Once both orders are worked out, 28.1 bytes stay.
inline constexpr std::uintmax_t kBytesHeldPerLine = 45;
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
