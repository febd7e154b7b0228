#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string_view>

namespace quorvane {

// What a spell file costs at its costliest moment: while its second order is worked out, a search
// in the first order that hits every line but one and narrows the one before is made, such a list
// still shown, and the names of the hits are kept for the search after. (A search that hits every
// line shares its order and costs nothing for its hits.) Search's memoryUsed and the hit lists
// count what stays once the orders are worked out, and tests hold real files to that and to this.
// Each byte of the file is held once, line endings dropped, their room kept unless it is more
// than an eighth of the text. While the file is loaded, its bytes are held as read, in room of the
// size the file reported, and, when so much was dropped, a moment longer beside their copy as
// kept: twice. While an order is worked out, the rests of the lines' sort keys take at most as
// many bytes again: a line whose characters are ASCII and weigh one byte each is read for its key,
// and another's key, written out, is the line and 9 bytes, most of them held apart; accented
// letters and some symbols make keys up to four times as long as their lines, which is not counted.
inline constexpr std::uintmax_t kBytesHeldPerFileByte = 2;
// The rests grow by a share of what they hold, so that they may take as much more.
inline constexpr std::uintmax_t kRestBytesPerSpareByte = 8;
// The names a search keeps for the next one take at most a byte for this many bytes of their
// lines' text, all of it set aside once the first name is kept.
inline constexpr std::uintmax_t kTextBytesPerNamesByte = 8;
// The searches remembered for the next ones take at most an eighth of the text (of at least a
// mebibyte, which the first fill's room holds).
inline constexpr std::uintmax_t kFileBytesPerRememberedByte = 8;
// Each line holds its index entry (12 bytes), its place in the first order, in the hits shown and
// in the hits of the search being made (4 bytes each), its hit flag and its flag as one of that
// search's candidates (a bit each); while the second order is worked out, its keyed place (16
// bytes), the 4 bytes its key's rest takes beyond the line's own, and then its place in that order
// (4 bytes): 48.25 bytes, rounded up. That is the cost of lines that all have one points value:
// points order keys a large file's lines a run of values at a time, and where the values are many
// its keyed places take about a quarter of that room, beside the order they are sorted into.
// While the file is loaded, a line takes its index entry, 12 bytes, besides the file's. Once both
// orders are worked out, 24.1 bytes stay, and the names.
inline constexpr std::uintmax_t kBytesHeldPerLine = 49;
// The results area's first fill counts as a fixed amount, as for an area that lays out only the
// lines on screen: showing and painting the window with a screenful of 255-character lines took
// 27 MB of address space (the toolkit's painting threads, fonts, the backing store), 3 MB resident.
inline constexpr std::uintmax_t kBytesForFirstFill = 32u << 20;

// The bytes needed to load, order, search and show a file of `fileBytes` bytes in `lines` lines.
std::uintmax_t bytesToHold(std::uintmax_t fileBytes, std::uintmax_t lines);

// The lines the bytes of a file make at most: one more than its line endings, each line feed and
// each carriage return not followed by one, as the text after the last ending counts as a line,
// empty or not: "a\n" makes two.
std::uintmax_t linesAtMost(std::string_view bytes);

// The address space the stacks of a list's orders' threads take, its thread and its sort's, which
// start once the load has checked its room: a thread for each core the process may run on.
std::uintmax_t stacksOfTheOrdersThreads();

// The bytes a text laid out as /proc/meminfo gives as MemAvailable, the memory that can be had
// without swapping (the free memory and the caches that can be dropped), if it gives them.
std::optional<std::uintmax_t> memoryAvailableIn(std::istream& meminfo);

// The memory this process can still have: the smaller of the memory available on the computer
// (MemAvailable) and what its address-space limit leaves beyond what it has mapped already and the
// stacks of the orders' threads.
std::uintmax_t memoryRoom();

// Has every thread allocate from the one heap the process has: a heap of a thread's own reserves
// 64 MiB of address space at once, which bytesToHold does not count. To be called before threads
// are started; the second does it only under an address-space limit.
void shareOneHeap();
void shareOneHeapUnderAddressSpaceLimit();

// Hands the memory the C library keeps after it was freed back to the system, so that what a
// large piece of work took is no longer resident once the work has ended.
void returnFreedMemory();

}  // namespace quorvane
