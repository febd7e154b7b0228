#include "quorvane/spell_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <thread>
#include <vector>

#include "quorvane/memory_room.h"
#include "quorvane/points.h"
#include "quorvane/worker_pool.h"

namespace quorvane {
namespace {

constexpr char kEndOfText = 26;  // Ctrl-Z: nothing after it belongs to the file
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// What is read at once past the size a file reported.
constexpr std::size_t kReadPastSize = 1 << 16;
// A large file is read in pieces of at most this, so that its load can tell how far it has come.
constexpr std::size_t kMostReadAtOnce = 1 << 24;
constexpr std::size_t kLinesPerProgressReport = 1 << 16;
// Below this a text is indexed on the calling thread alone.
constexpr std::size_t kBytesPerIndexingPiece = std::size_t{1} << 22;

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
// was read before it. The bytes up to the size the file reported go straight into the room
// reserved for them; past it (a file that grew, or one whose size says nothing, as in /proc), each
// read goes into a chunk of its own first, so that the read that finds the end takes no room.
// Reading is the first half of a load's progress.
ReadEnd readUntilEndOfText(int fd, std::size_t sizeHint, std::string& bytes, const LoadProgress& progress) {
  bytes.clear();
  bytes.reserve(sizeHint);
  char pastSize[kReadPastSize];
  for (;;) {
    const std::size_t used = bytes.size();
    if (progress && sizeHint > 0)
      progress(0.5 * static_cast<double>(std::min(used, sizeHint)) / static_cast<double>(sizeHint));
    ssize_t got = 0;
    if (used < sizeHint) {
      const std::size_t room = std::min(sizeHint - used, kMostReadAtOnce);
      bytes.resize(used + room);
      got = ::read(fd, bytes.data() + used, room);
      bytes.resize(used + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    } else {
      got = ::read(fd, pastSize, sizeof pastSize);
      if (got > 0) bytes.append(pastSize, static_cast<std::size_t>(got));
    }
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return {got < 0 ? errno : 0, false};
    if (std::memchr(bytes.data() + used, kEndOfText, static_cast<std::size_t>(got))) return {0, true};
  }
}

// Whether the file read to its end is no longer what was read: its size or its time of last change
// is not what it was when it was opened. A file whose size says nothing of what it holds (those of
// /proc report none, those of /sys a page) but that did not change is taken as read.
bool changedWhileRead(int fd, const struct stat& atOpen) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return true;
  return status.st_size != atOpen.st_size || status.st_mtim.tv_sec != atOpen.st_mtim.tv_sec ||
         status.st_mtim.tv_nsec != atOpen.st_mtim.tv_nsec;
}

// Drops what follows the last line ending: after a failure it is a line that may not be whole.
void dropUnfinishedLine(std::string& bytes) {
  const std::size_t lastEnding = bytes.find_last_of("\r\n");
  bytes.resize(lastEnding == std::string::npos ? 0 : lastEnding + 1);
}

// Where each of about `pieces` stretches of the text from `start` on begins: each but the first
// right after a line ending, so that no line, and no CR LF pair, is split.
std::vector<std::size_t> pieceStarts(std::string_view bytes, std::size_t start, std::size_t pieces) {
  std::vector<std::size_t> starts{start};
  for (std::size_t piece = 1; piece < pieces; ++piece) {
    std::size_t at = std::max(starts.back(), start + (bytes.size() - start) * piece / pieces);
    while (at < bytes.size() && bytes[at] != '\n' && bytes[at] != '\r') ++at;
    if (at < bytes.size()) at += (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ? 2 : 1;
    starts.push_back(at);
  }
  starts.push_back(bytes.size());
  return starts;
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
    changed = end.error == 0 && !end.endOfText && changedWhileRead(file.get(), status);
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
  blockStarts_ = std::vector<std::uint64_t>();
  encoding_ = Encoding::Windows1252;
}

std::size_t SpellLines::memoryUsed() const {
  return buffer_.capacity() + index_.capacity() * sizeof(Entry) + blockStarts_.capacity() * sizeof(std::uint64_t);
}

// Steps forward from `from`, since a scan asks for positions further and further on, mostly a
// few lines apart; further off it gallops, then searches the last stretch by halves. An empty
// line starts where the next one does, so the last line starting at or before `at` holds it.
std::size_t SpellLines::lineAt(std::uint64_t at, std::size_t from) const {
  constexpr std::size_t kSteps = 16;
  const std::size_t count = index_.size();
  std::size_t low = from;
  for (std::size_t step = 0; step < kSteps; ++step) {
    if (low + 1 == count || offset(low + 1) > at) return low;
    ++low;
  }
  std::size_t high = low + 1;
  for (std::size_t step = 1; high < count && offset(high) <= at; step *= 2) {
    low = high;
    high = std::min(count, high + step);
  }
  // Line `low` starts at or before `at`; line `high`, if there is one, after it.
  while (high - low > 1) {
    const std::size_t middle = low + (high - low) / 2;
    (offset(middle) <= at ? low : high) = middle;
  }
  return low;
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

  // The text is indexed in pieces that start at a line's start, each on a worker of its own and
  // moved to the front of the piece; the pieces then close up, and their entries are joined.
  const std::size_t size = bytes.size();
  const std::size_t pieces =
      std::clamp<std::size_t>((size - start) / kBytesPerIndexingPiece, 1, defaultWorkerThreads());
  const std::vector<std::size_t> starts = pieceStarts(bytes, start, pieces);
  std::vector<std::vector<Entry>> entries(pieces);
  std::vector<std::size_t> kept(pieces);
  const std::thread::id caller = std::this_thread::get_id();
  WorkerPool workers(pieces);
  workers.run(pieces, [&](std::size_t piece) {
    // Only the calling thread tells of progress, since whoever is told may not be thread-safe.
    const LoadProgress* told = progress && std::this_thread::get_id() == caller ? &progress : nullptr;
    kept[piece] = indexPiece(
        bytes, starts[piece], starts[piece + 1], entries[piece],
        [&](std::size_t read) {
          const double withinPiece = static_cast<double>(read - starts[piece]) /
                                     static_cast<double>(std::max<std::size_t>(1, starts[piece + 1] - starts[piece]));
          (*told)(0.5 + 0.5 * (static_cast<double>(piece) + withinPiece) / static_cast<double>(pieces));
        },
        told != nullptr);
  });
  std::size_t lines = 0;
  for (const std::vector<Entry>& pieceEntries : entries) lines += pieceEntries.size();
  index_.reserve(lines);
  blockStarts_.reserve((lines >> kLinesPerBlockShift) + 1);
  std::size_t written = 0;
  for (std::size_t piece = 0; piece < pieces; ++piece) {
    std::memmove(bytes.data() + written, bytes.data() + starts[piece], kept[piece]);
    for (Entry entry : entries[piece]) {
      if (index_.size() % (std::size_t{1} << kLinesPerBlockShift) == 0) blockStarts_.push_back(written);
      entry.offsetInBlock = static_cast<std::uint32_t>(written - blockStarts_.back());
      index_.push_back(entry);
      written += entry.length;
    }
    entries[piece] = std::vector<Entry>();
  }
  if (index_.size() > kMaxLines) {
    clear();
    throw LoadError("Cannot load file " + std::string(source) + ": it has more lines than Quorvane can search");
  }

  bytes.resize(written);
  bytes.shrink_to_fit();
  buffer_ = std::move(bytes);
}

// Moves the lines of bytes [from, to) to the front of that stretch, each cut to the longest text
// allowed, and appends their entries, offsets still to be set, to `entries`. Returns the bytes
// kept; calls `report(read)` every so many lines when `reporting`.
template <typename Report>
std::size_t SpellLines::indexPiece(std::string& bytes, std::size_t from, std::size_t to, std::vector<Entry>& entries,
                                   Report report, bool reporting) const {
  std::size_t read = from;
  std::size_t written = 0;
  while (read < to) {
    if (reporting && entries.size() % kLinesPerProgressReport == 0) report(read);
    std::size_t end = read;
    while (end < to && bytes[end] != '\n' && bytes[end] != '\r') ++end;

    const std::string_view line = cutToMaxLength(std::string_view(bytes).substr(read, end - read), encoding_);
    char* const stored = bytes.data() + from + written;
    std::memmove(stored, line.data(), line.size());
    const LineFields fields = divideLine(std::string_view(stored, line.size()));
    entries.push_back({0, static_cast<std::uint16_t>(line.size()), static_cast<std::uint16_t>(fields.name.size()),
                       static_cast<std::uint16_t>(fields.categories.data() - stored),
                       quorvane::pointsValue(fields.points)});
    written += line.size();

    read = end;
    if (read < to) read += (bytes[read] == '\r' && read + 1 < to && bytes[read + 1] == '\n') ? 2 : 1;
  }
  return written;
}

}  // namespace quorvane
