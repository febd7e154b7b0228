/*
 * Puts a read() in front of the C library's that spoils one armed file. A FaultyFile publishes the
 * address of its Fault in an atomic pointer and starts the count of reads afresh; read() looks
 * there at each call and hands other files' descriptors straight on.
 */
#include "faulty_file.h"

#include <dlfcn.h>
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

const FaultyFile::Fault* arm(const FaultyFile::Fault& fault) {
  if (armed.exchange(&fault) != nullptr) std::abort();  // one faulty file at a time
  readsOfArmed = 0;
  return &fault;
}

// The link under /proc/self/fd names the resolved path, so a path given through a symlink would
// not match it.
std::string canonical(const std::string& path) { return std::filesystem::canonical(path).string(); }

bool isFileOf(int fd, const std::string& path) {
  char link[PATH_MAX];
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(proc.c_str(), link, sizeof link);
  return length > 0 && std::string(link, static_cast<std::size_t>(length)) == path;
}

}  // namespace

FaultyFile::FaultyFile(const std::string& path, ReadFails fault) : fault_{canonical(path), fault.call, fault.error, 0} {
  arm(fault_);
}

FaultyFile::FaultyFile(const std::string& path, CutWhileRead fault)
    : fault_{canonical(path), fault.call, 0, fault.size} {
  arm(fault_);
}

FaultyFile::~FaultyFile() { armed = nullptr; }

}  // namespace quorvane::test

using quorvane::test::FaultyFile;

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  using Read = ssize_t (*)(int, void*, size_t);
  // Found through dlsym, since a plain call of read() here would come back to this function.
  static const auto realRead = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "read"));
  const FaultyFile::Fault* fault = quorvane::test::armed;
  if (fault == nullptr || !quorvane::test::isFileOf(fd, fault->path)) return realRead(fd, buffer, count);

  // With `call` 3, two reads have delivered at most 8192 bytes before the fault strikes.
  if (++quorvane::test::readsOfArmed == fault->call) {
    if (fault->error != 0) {
      errno = fault->error;
      return -1;
    }
    // The real read below then meets the shorter file: cut to 4096 bytes after one full chunk, it
    // returns 0.
    if (::truncate(fault->path.c_str(), fault->cutTo) != 0) std::abort();
  }
  return realRead(fd, buffer, std::min(count, FaultyFile::kChunk));
}
