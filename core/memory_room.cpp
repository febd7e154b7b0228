#include "quorvane/memory_room.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstring>
#include <fstream>
#include <istream>
#include <limits>
#include <optional>
#include <string>

#include "quorvane/worker_pool.h"

namespace quorvane {
namespace {

constexpr std::uintmax_t kUnbounded = std::numeric_limits<std::uintmax_t>::max();

// What can be had without swapping, where /proc/meminfo tells; otherwise the computer's memory.
std::uintmax_t availableMemory() {
  std::ifstream meminfo("/proc/meminfo");
  if (const std::optional<std::uintmax_t> available = memoryAvailableIn(meminfo)) return *available;
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return kUnbounded;
  return static_cast<std::uintmax_t>(pages) * static_cast<std::uintmax_t>(pageSize);
}

// What is left of the address-space limit after what the process has mapped already and the
// stacks of the threads a load starts once it has checked its room.
std::uintmax_t addressSpaceLeft() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnbounded;
  std::ifstream statm("/proc/self/statm");
  std::uintmax_t mappedPages = 0;
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (!(statm >> mappedPages) || pageSize <= 0) return limit.rlim_cur;
  const std::uintmax_t mapped = mappedPages * static_cast<std::uintmax_t>(pageSize) + stacksOfTheOrdersThreads();
  return limit.rlim_cur > mapped ? limit.rlim_cur - mapped : 0;
}

}  // namespace

std::optional<std::uintmax_t> memoryAvailableIn(std::istream& meminfo) {
  std::string key;
  std::uintmax_t kibibytes = 0;
  while (meminfo >> key >> kibibytes) {
    if (key == "MemAvailable:") return kibibytes * 1024;
    meminfo.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return std::nullopt;
}

std::uintmax_t stacksOfTheOrdersThreads() {
  std::size_t stack = std::size_t{8} << 20;
  pthread_attr_t attributes;
  if (pthread_getattr_default_np(&attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
  }
  return std::uintmax_t{defaultWorkerThreads()} * stack;
}

std::uintmax_t bytesToHold(std::uintmax_t fileBytes, std::uintmax_t lines) {
  return fileBytes * kBytesHeldPerFileByte + fileBytes / kRestBytesPerSpareByte + fileBytes / kTextBytesPerNamesByte +
         fileBytes / kFileBytesPerRememberedByte + lines * kBytesHeldPerLine + kBytesForFirstFill;
}

namespace {

constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;
constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7Full;

// The high bit of each byte of `word` that is `byte`, and no other bit.
std::uint64_t bytesEqualTo(std::uint64_t word, unsigned char byte) {
  const std::uint64_t differences = word ^ (kEveryByte * byte);
  return ~(((differences & kLowBits) + kLowBits) | differences | kLowBits);
}

}  // namespace

// Reads eight bytes at a time: a line feed counts one, and so does a carriage return unless the
// next byte, in the same word or the next, is a line feed.
std::uintmax_t linesAtMost(std::string_view bytes) {
  std::uintmax_t lines = 1;
  std::size_t at = 0;
  bool lastWasReturn = false;
  for (; at + sizeof(std::uint64_t) <= bytes.size(); at += sizeof(std::uint64_t)) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    const std::uint64_t feeds = bytesEqualTo(word, '\n');
    const std::uint64_t returns = bytesEqualTo(word, '\r');
    const std::uint64_t returnsBeforeFeeds = returns & (feeds >> 8);
    // One for each such byte, at most two a byte, summed into the top byte.
    const std::uint64_t endings = (feeds >> 7) + (returns >> 7) - (returnsBeforeFeeds >> 7);
    lines += ((endings * kEveryByte) >> 56) - (lastWasReturn && (feeds & 0x80u) != 0);
    lastWasReturn = (returns >> 63) != 0;
  }
  for (; at < bytes.size(); ++at) {
    lines += bytes[at] == '\r' || (bytes[at] == '\n' && !lastWasReturn);
    lastWasReturn = bytes[at] == '\r';
  }
  return lines;
}

// Under AddressSanitizer or ThreadSanitizer their allocator stands in for the C library's, whose heap
// is then left unused: there is nothing to tune or trim, and trimming it from a worker while the
// program starts has crashed inside the C library.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUORVANE_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUORVANE_SANITIZER_HEAP 1
#endif
#endif
#ifndef QUORVANE_SANITIZER_HEAP
#define QUORVANE_SANITIZER_HEAP 0
#endif

std::uintmax_t memoryRoom() { return std::min(availableMemory(), addressSpaceLeft()); }

void shareOneHeap() {
#if defined(__GLIBC__) && !QUORVANE_SANITIZER_HEAP
  ::mallopt(M_ARENA_MAX, 1);
#endif
}

void shareOneHeapUnderAddressSpaceLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) shareOneHeap();
}

void returnFreedMemory() {
#if defined(__GLIBC__) && !QUORVANE_SANITIZER_HEAP
  ::malloc_trim(0);
#endif
}

}  // namespace quorvane
