/*
 * Puts a read() in front of the C library's and lets one armed fault change how a single file
 * reads. A constructor stores the fault and publishes it through the global armed pointer; each
 * read then compares its descriptor's path with the fault's, counts itself on a match, and fails,
 * waits, or changes the file before the real read. The shared state is atomic because the test and
 * the held read may be on different threads.
 */
#include "faulty_file.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

namespace quorvane::test {
namespace {

std::atomic<const FaultyFile::Fault*> armed{nullptr};
std::atomic<int> readsOfArmed{0};
// Reads under way in the read() below, and whether a held read is waiting or may go on.
std::atomic<int> readsInside{0};
std::atomic<bool> heldReadWaits{false};
std::atomic<bool> heldReadGoesOn{false};

const FaultyFile::Fault* arm(const FaultyFile::Fault& fault) {
  if (armed.exchange(&fault) != nullptr) std::abort();  // one faulty file at a time
  readsOfArmed = 0;
  heldReadWaits = false;
  heldReadGoesOn = false;
  return &fault;
}

// The links in /proc/self/fd show resolved paths, so a path with a symbolic link in it would never
// match as given. The file must exist, or this throws.
std::string canonical(const std::string& path) { return std::filesystem::canonical(path).string(); }

bool isFileOf(int fd, const std::string& path) {
  char link[PATH_MAX];
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(proc.c_str(), link, sizeof link);
  return length > 0 && std::string(link, static_cast<std::size_t>(length)) == path;
}

// Appends `bytes` to the file at `path` while it holds less than `upTo`.
void append(const std::string& path, const std::string& bytes, off_t upTo) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) std::abort();
  struct stat status {};
  if (::fstat(fd, &status) != 0) std::abort();
  // The size is checked before the write and the bytes go in whole, so the file can pass the
  // bound: with upTo 10 and 4 bytes a time it grows 0, 4, 8, 12 and then stops.
  if (status.st_size < upTo && ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    std::abort();
  ::close(fd);
}

}  // namespace

FaultyFile::FaultyFile(const std::string& path, ReadFails fault) : fault_{canonical(path), fault.call, fault.error, 0} {
  arm(fault_);
}

FaultyFile::FaultyFile(const std::string& path, HeldAtRead fault) : fault_{canonical(path), fault.call} {
  fault_.held = true;
  arm(fault_);
}

FaultyFile::FaultyFile(const std::string& path, CutWhileRead fault)
    : fault_{canonical(path), fault.call, 0, fault.size} {
  arm(fault_);
}

FaultyFile::FaultyFile(const std::string& path, GrowsWhileRead fault)
    : fault_{canonical(path), fault.call, 0, 0, false, std::move(fault.bytes), fault.upTo} {
  arm(fault_);
}

FaultyFile::~FaultyFile() {
  // Disarm first, so that new reads pass straight through, then release a held read, then wait;
  // waiting before the release would never end, and fault_ must outlive the reads that still point
  // to it.
  armed = nullptr;
  letReadOn();
  while (readsInside > 0) ::usleep(100);
}

bool FaultyFile::readHeld() { return heldReadWaits; }

void FaultyFile::letReadOn() { heldReadGoesOn = true; }

}  // namespace quorvane::test

using quorvane::test::FaultyFile;

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  using Read = ssize_t (*)(int, void*, size_t);
  // Looks up the next definition of read after this one; calling read by name here would come back
  // to this function.
  static const auto realRead = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "read"));
  // Counted before the fault is looked at, so that the fault outlives every read that saw it.
  ++quorvane::test::readsInside;
  const struct Leave {
    ~Leave() { --quorvane::test::readsInside; }
  } leave;
  const FaultyFile::Fault* fault = quorvane::test::armed;
  if (fault == nullptr || !quorvane::test::isFileOf(fd, fault->path)) return realRead(fd, buffer, count);

  const int call = ++quorvane::test::readsOfArmed;
  if (!fault->appended.empty()) {
    if (call >= fault->call) quorvane::test::append(fault->path, fault->appended, fault->grownUpTo);
  } else if (call == fault->call && fault->held) {
    quorvane::test::heldReadWaits = true;
    while (!quorvane::test::heldReadGoesOn) ::usleep(1000);
  } else if (call == fault->call) {
    if (fault->error != 0) {
      errno = fault->error;
      return -1;
    }
    if (::truncate(fault->path.c_str(), fault->cutTo) != 0) std::abort();
  }
  // A request for 10,000 bytes asks for 4096; a smaller one keeps its size.
  return realRead(fd, buffer, std::min(count, FaultyFile::kChunk));
}
