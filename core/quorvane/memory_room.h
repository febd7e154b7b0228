#pragma once

#include <cstdint>
#include <string_view>

namespace quorvane {

// What a spell file costs at its costliest moment: while its second order is worked out, a search
// in the first order that hits every line but one is made, such a list still shown. (A search
// that hits every line shares its order and costs nothing for its hits.) Search's
// memoryUsed and the hit lists count what stays once the orders are worked out, and a test holds
// real files to that.
// Each byte of the file is held once, line endings dropped, their room kept unless it is more
// than an eighth of the text. While the file is loaded, its bytes are held as read, in room of the
// size the file reported, and, when so much was dropped, a moment longer beside their copy as
// kept: twice. While an order is worked out, the rests of the lines' sort keys take at most as
// many bytes again: a line whose characters are ASCII and weigh one byte each is read for its key,
// and another's key, written out, is the line and 9 bytes, most of them held apart; accented
// letters and some symbols make keys up to four times as long as their lines, which is not counted.
inline constexpr std::uintmax_t kBytesHeldPerFileByte = 2;
// Each line holds its index entry (12 bytes), its place in the first order, in the hits shown, in
// the stretch of the search being made that gathers it and in that search's hits (4 bytes each),
// and its hit flag (one bit); while the second order is worked out, its keyed place (16 bytes),
// the 4 bytes its key's rest takes beyond the line's own, and then its place in that order (4
// bytes): 52.1 bytes, rounded up. While the file is loaded, a line takes its index entry, 12 bytes,
// besides the file's. Once both orders are worked out, 28.1 bytes stay.
inline constexpr std::uintmax_t kBytesHeldPerLine = 53;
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

// Under an address-space limit, has every thread allocate from the one heap the process has: a
// heap of a thread's own reserves 64 MiB of address space at once, which bytesToHold does not
// count. To be called before threads are started.
void shareOneHeapUnderAddressSpaceLimit();

// Hands the memory the C library keeps after it was freed back to the system, so that what a
// large piece of work took is no longer resident once the work has ended.
void returnFreedMemory();

}  // namespace quorvane
