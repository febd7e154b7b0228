#include "quorvane/spell_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>

#include "quorvane/memory_room.h"
#include "quorvane/points.h"

namespace quorvane {
namespace {

constexpr char kEndOfText = 26;  // Ctrl-Z: nothing after it belongs to the file
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kReadChunk = 1 << 20;
// A large file is read in pieces of at most this, so that its load can tell how far it has come.
constexpr std::size_t kMostReadAtOnce = 1 << 24;
constexpr std::size_t kLinesPerProgressReport = 1 << 16;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string fullPath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

struct ReadEnd {
  int error = 0;           // the errno of a failed read, or 0
  bool endOfText = false;  // a Ctrl-Z ended the reading before the end of the file
};

// Reads until the end of the file or the first Ctrl-Z; after a failed read, `bytes` holds what
// was read before it. Reading is the first half of a load's progress.
ReadEnd readUntilEndOfText(int fd, std::size_t sizeHint, std::string& bytes, const LoadProgress& progress) {
  bytes.clear();
  bytes.reserve(sizeHint + 1);
  std::size_t used = 0;
  for (;;) {
    if (progress && sizeHint > 0)
      progress(0.5 * static_cast<double>(std::min(used, sizeHint)) / static_cast<double>(sizeHint));
    const std::size_t room = std::clamp(bytes.capacity() - used, kReadChunk, kMostReadAtOnce);
    bytes.resize(used + room);
    const ssize_t got = ::read(fd, bytes.data() + used, room);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      bytes.resize(used);
      return {got < 0 ? errno : 0, false};
    }
    const bool endOfText = std::memchr(bytes.data() + used, kEndOfText, static_cast<std::size_t>(got));
    used += static_cast<std::size_t>(got);
    if (endOfText) {
      bytes.resize(used);
      return {0, true};
    }
  }
}

// Whether the file read to its end is no longer what was read: it is now shorter than when it
// was opened, or its size is not the number of bytes read. Files that report no size at all
// (those of /proc) are taken as read.
bool changedWhileRead(int fd, off_t sizeAtOpen, std::size_t bytesRead) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return true;
  if (sizeAtOpen == 0 && status.st_size == 0) return false;
  return status.st_size < sizeAtOpen || static_cast<std::uintmax_t>(status.st_size) != bytesRead;
}

// Drops what follows the last line ending: after a failure it is a line that may not be whole.
void dropUnfinishedLine(std::string& bytes) {
  const std::size_t lastEnding = bytes.find_last_of("\r\n");
  bytes.resize(lastEnding == std::string::npos ? 0 : lastEnding + 1);
}

LoadError notEnoughMemory(const std::string& path) {
  return LoadError("Cannot read all of file " + fullPath(path) + ": there is not enough memory to hold it");
}

}  // namespace

void SpellLines::loadFile(const std::string& path, const LoadProgress& progress) {
  clear();
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat status {};
  // What cannot even be opened (a socket) may still be known as no regular file by its name.
  const bool known = file.get() >= 0 ? ::fstat(file.get(), &status) == 0 : ::stat(path.c_str(), &status) == 0;
  if (known && !S_ISREG(status.st_mode)) {
    throw LoadError("Cannot open file " + fullPath(path) + ": it is not a regular file");
  }
  if (file.get() < 0 || !known) throw LoadError("Cannot open file " + fullPath(path));

  // A file that cannot fit even as one long line is not read at all; once it is read, its lines
  // are counted.
  const std::uintmax_t room = memoryRoom();
  if (bytesToHold(static_cast<std::uintmax_t>(status.st_size), 1) > room) throw notEnoughMemory(path);

  ReadEnd end;
  bool changed = false;
  try {
    std::string bytes;
    end = readUntilEndOfText(file.get(), static_cast<std::size_t>(status.st_size), bytes, progress);
    changed = end.error == 0 && !end.endOfText && changedWhileRead(file.get(), status.st_size, bytes.size());
    if (end.error != 0 || changed) dropUnfinishedLine(bytes);
    if (bytesToHold(bytes.size(), linesAtMost(bytes)) > room) throw notEnoughMemory(path);
    build(std::move(bytes), fullPath(path), progress);
  } catch (const std::bad_alloc&) {
    clear();
    throw notEnoughMemory(path);
  }
  if (end.error != 0) {
    throw LoadStoppedPartWay("Cannot read all of file " + fullPath(path) + ": " + std::strerror(end.error) +
                             "; only the lines before the failure were loaded");
  }
  if (changed) throw LoadStoppedPartWay("Cannot read all of file " + fullPath(path) + ": it changed while it was read");
}

void SpellLines::loadBytes(std::string_view bytes) { build(std::string(bytes), "(loaded text)"); }

void SpellLines::clear() {
  buffer_ = std::string();
  index_ = std::vector<Entry>();
  encoding_ = Encoding::Windows1252;
}

std::size_t SpellLines::memoryUsed() const { return buffer_.capacity() + index_.capacity() * sizeof(Entry); }

// Steps forward from `from`, since a scan asks for positions further and further on, mostly a
// few lines apart; further off it gallops, then searches the last stretch by halves. An empty
// line starts where the next one does, so the last line starting at or before `at` holds it.
std::size_t SpellLines::lineAt(std::uint64_t at, std::size_t from) const {
  constexpr std::size_t kSteps = 16;
  const std::size_t count = index_.size();
  std::size_t low = from;
  for (std::size_t step = 0; step < kSteps; ++step) {
    if (low + 1 == count || index_[low + 1].offset > at) return low;
    ++low;
  }
  std::size_t high = low + 1;
  for (std::size_t step = 1; high < count && index_[high].offset <= at; step *= 2) {
    low = high;
    high = std::min(count, high + step);
  }
  const auto after = std::upper_bound(
      index_.begin() + static_cast<std::ptrdiff_t>(low), index_.begin() + static_cast<std::ptrdiff_t>(high), at,
      [](std::uint64_t position, const Entry& entry) { return position < entry.offset; });
  return static_cast<std::size_t>(after - index_.begin()) - 1;
}

// Cuts the text at its first Ctrl-Z, decides its encoding, then moves each line, cut to the
// longest text allowed, to the front of the same buffer and indexes it. Indexing is the second
// half of a load's progress.
void SpellLines::build(std::string&& bytes, std::string_view source, const LoadProgress& progress) {
  clear();
  if (const std::size_t end = bytes.find(kEndOfText); end != std::string::npos) bytes.resize(end);

  std::size_t start = 0;
  if (bytes.starts_with(kByteOrderMark)) {
    encoding_ = Encoding::Utf8;
    start = kByteOrderMark.size();
  } else {
    encoding_ = detectEncoding(bytes);
  }

  index_.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
  const std::size_t size = bytes.size();
  std::size_t read = start;
  std::size_t written = 0;
  while (read < size) {
    if (progress && index_.size() % kLinesPerProgressReport == 0) {
      progress(0.5 + 0.5 * static_cast<double>(read) / static_cast<double>(size));
    }
    std::size_t end = read;
    while (end < size && bytes[end] != '\n' && bytes[end] != '\r') ++end;

    const std::string_view line = cutToMaxLength(std::string_view(bytes).substr(read, end - read), encoding_);
    std::memmove(bytes.data() + written, line.data(), line.size());
    const std::string_view stored(bytes.data() + written, line.size());

    const LineFields fields = divideLine(stored);
    index_.push_back(
        {written, static_cast<std::uint16_t>(stored.size()), static_cast<std::uint16_t>(fields.name.size()),
         static_cast<std::uint16_t>(fields.categories.data() - stored.data()), quorvane::pointsValue(fields.points)});
    written += stored.size();

    read = end;
    if (read < size) read += (bytes[read] == '\r' && read + 1 < size && bytes[read + 1] == '\n') ? 2 : 1;
  }
  if (index_.size() > kMaxLines) {
    clear();
    throw LoadError("Cannot load file " + std::string(source) + ": it has more lines than Quorvane can search");
  }

  bytes.resize(written);
  bytes.shrink_to_fit();
  buffer_ = std::move(bytes);
  index_.shrink_to_fit();
}

}  // namespace quorvane
