#include "quorvane/spell_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <numeric>
#include <thread>
#include <vector>

#include "quorvane/memory_room.h"
#include "quorvane/points.h"
#include "quorvane/text.h"
#include "quorvane/worker_pool.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvane {
namespace {

constexpr char kEndOfText = 26;  // Ctrl-Z: nothing after it belongs to the file
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// What is read at once past the size a file reported.
constexpr std::size_t kReadPastSize = 1 << 16;
// A large file is read in pieces of at most this, so that its load can tell how far it has come.
constexpr std::size_t kMostReadAtOnce = 1 << 24;
constexpr std::size_t kLinesPerProgressReport = 1 << 14;
// Lines are counted this many bytes at a time, between looks at whether the load has stopped.
constexpr std::size_t kBytesCountedAtOnce = std::size_t{1} << 22;
// Below this a text is indexed on the calling thread alone, as before any worker thread is started.
constexpr std::size_t kBytesIndexedAlone = std::size_t{1} << 22;
// A larger text is spread over the worker threads in pieces of at least this.
constexpr std::size_t kLeastBytesPerIndexingPiece = std::size_t{1} << 20;
// A piece's entries count their offsets from the piece's start in 32 bits until it is placed.
constexpr std::size_t kMostBytesPerIndexingPiece = std::size_t{1} << 30;
// A buffer that the load leaves at most one part in this many unused keeps that room rather than
// be copied to fit.
constexpr std::size_t kMostSlackKept = 8;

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
  bool grew = false;       // the file held more than the size it reported: it grew while it was read
  bool tooLarge = false;   // a file that reported no size held more than `mostBytes`
};

// Reads until the end of the file or the first Ctrl-Z, where `bytes` then ends; after a failed
// read, `bytes` holds what was read before it. The bytes up to the size the file reported go
// straight into the room reserved for them, and a file that reported a size is read no further:
// what it holds beyond has been added since. One whose size says nothing (those of /proc report
// none) is read on, each read into a chunk of its own first, so that the read that finds the end
// takes no room, until it holds more than `mostBytes`. Reading is the first half of a load's
// progress.
ReadEnd readUntilEndOfText(int fd, std::size_t sizeHint, std::size_t mostBytes, std::string& bytes,
                           const LoadProgress& progress) {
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
      if (got > 0 && sizeHint > 0) return {0, false, true, false};
      if (got > 0 && used + static_cast<std::size_t>(got) > mostBytes) return {0, false, false, true};
      if (got > 0) bytes.append(pastSize, static_cast<std::size_t>(got));
    }
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return {got < 0 ? errno : 0};
    if (const void* end = std::memchr(bytes.data() + used, kEndOfText, static_cast<std::size_t>(got))) {
      bytes.resize(static_cast<std::size_t>(static_cast<const char*>(end) - bytes.data()));
      return {0, true};
    }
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

// Where the line that holds position `at` of `text` ends, past its line ending (a CR LF pair
// whole), or the end of the text.
std::size_t pastLineEnding(std::string_view text, std::size_t at) {
  while (at < text.size() && text[at] != '\n' && text[at] != '\r') ++at;
  if (at < text.size()) at += (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ? 2 : 1;
  return at;
}

// Where each of about `pieces` stretches of the text from `start` on begins: each but the first
// right after a line ending, so that no line, and no CR LF pair, is split.
std::vector<std::size_t> pieceStarts(std::string_view bytes, std::size_t start, std::size_t pieces) {
  std::vector<std::size_t> starts{start};
  for (std::size_t piece = 1; piece < pieces; ++piece) {
    starts.push_back(pastLineEnding(bytes, std::max(starts.back(), start + (bytes.size() - start) * piece / pieces)));
  }
  starts.push_back(bytes.size());
  return starts;
}

// How many pieces a text of `bytes` is indexed in: one a worker thread, each at least
// kLeastBytesPerIndexingPiece, and enough that none is longer than kMostBytesPerIndexingPiece.
std::size_t pieceCount(std::size_t bytes) {
  if (bytes < kBytesIndexedAlone) return 1;
  const std::size_t spread = std::clamp<std::size_t>(bytes / kLeastBytesPerIndexingPiece, 1, defaultWorkerThreads());
  return std::max(spread, bytes / kMostBytesPerIndexingPiece + 1);
}

// A load's progress as the threads that build its index tell it: only the calling thread tells
// `progress`, since whoever is told may not be thread-safe, and once that has thrown (a load
// cancelled) every thread throws the same at its next report, so that the load stops everywhere.
class SharedProgress {
 public:
  explicit SharedProgress(const LoadProgress& progress) : progress_(progress), caller_(std::this_thread::get_id()) {}

  void report(double done) {
    if (stopped_.load(std::memory_order_acquire)) std::rethrow_exception(stop_);
    if (!progress_ || std::this_thread::get_id() != caller_) return;
    try {
      progress_(done);
    } catch (...) {
      stop_ = std::current_exception();
      stopped_.store(true, std::memory_order_release);
      throw;
    }
  }

 private:
  const LoadProgress& progress_;
  const std::thread::id caller_;
  std::exception_ptr stop_;
  std::atomic<bool> stopped_{false};
};

// The lines of a piece that starts at a line's start and ends after a line ending or at the end
// of the text: one for each line ending, and one for a last line without one.
std::size_t linesIn(std::string_view piece) {
  if (piece.empty()) return 0;
  const bool ended = piece.back() == '\n' || piece.back() == '\r';
  return static_cast<std::size_t>(linesAtMost(piece)) - (ended ? 1 : 0);
}

constexpr std::size_t kNoComma = std::numeric_limits<std::size_t>::max();

// Where a line ends, and its first two commas, counted from its start, or kNoComma.
struct LineScan {
  std::size_t end;
  std::size_t commas[2];
};

// Reads the line starting at `from` once, up to its line ending or `to`: sixteen bytes at a time
// where they lie before `to`, stopping only at line endings and commas.
LineScan scanLine(const char* text, std::size_t from, std::size_t to) {
  LineScan scan{from, {kNoComma, kNoComma}};
  std::size_t commas = 0;
#if defined(__SSE2__)
  constexpr std::size_t kBlock = 16;
  const __m128i feed = _mm_set1_epi8('\n');
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  const __m128i comma = _mm_set1_epi8(',');
  for (; scan.end + kBlock <= to; scan.end += kBlock) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + scan.end));
    const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, feed), _mm_cmpeq_epi8(bytes, carriageReturn)),
                                       _mm_cmpeq_epi8(bytes, comma));
    for (auto found = static_cast<unsigned>(_mm_movemask_epi8(stops)); found != 0; found &= found - 1) {
      const std::size_t at = scan.end + static_cast<std::size_t>(__builtin_ctz(found));
      if (text[at] != ',') {
        scan.end = at;
        return scan;
      }
      if (commas < 2) scan.commas[commas++] = at - from;
    }
  }
#endif
  for (; scan.end < to; ++scan.end) {
    const char c = text[scan.end];
    if (c == '\n' || c == '\r') break;
    if (c == ',' && commas < 2) scan.commas[commas++] = scan.end - from;
  }
  return scan;
}

LoadTooLargeForMemory notEnoughMemory(const std::string& path, std::uintmax_t needed, std::uintmax_t room) {
  return LoadTooLargeForMemory("Cannot read all of file " + fullPath(path) + ": there is not enough memory to hold it",
                               needed, room);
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
  const auto size = static_cast<std::uintmax_t>(status.st_size);
  if (bytesToHold(size, 1) > room) throw notEnoughMemory(path, bytesToHold(size, 1), room);
  const std::uintmax_t mostBytes = room > bytesToHold(0, 1) ? (room - bytesToHold(0, 1)) / kBytesHeldPerFileByte : 0;

  ReadEnd end;
  bool changed = false;
  try {
    std::string bytes;
    end = readUntilEndOfText(file.get(), static_cast<std::size_t>(size), static_cast<std::size_t>(mostBytes), bytes,
                             progress);
    if (end.tooLarge) throw notEnoughMemory(path, bytesToHold(bytes.size() + kReadPastSize, 1), room);
    changed = end.grew || (end.error == 0 && !end.endOfText && changedWhileRead(file.get(), status));
    if (end.error != 0 || changed) dropUnfinishedLine(bytes);
    const std::size_t kept = bytes.size();
    build(std::move(bytes), fullPath(path), progress, [&](std::uintmax_t lines) {
      if (bytesToHold(kept, lines) > room) throw notEnoughMemory(path, bytesToHold(kept, lines), room);
    });
  } catch (const std::bad_alloc&) {
    clear();
    throw notEnoughMemory(path, bytesToHold(size, 1), room);
  } catch (...) {
    // A load stopped part-way through building the index leaves nothing half-made behind.
    clear();
    throw;
  }
  if (end.error != 0) {
    throw LoadStoppedPartWay("Cannot read all of file " + fullPath(path) + ": " + std::strerror(end.error) +
                             "; only the lines before the failure were loaded");
  }
  if (changed) {
    throw LoadChangedWhileRead("Cannot read all of file " + fullPath(path) + ": it changed while it was read");
  }
}

void SpellLines::loadBytes(std::string_view bytes) {
  build(std::string(bytes.substr(0, bytes.find(kEndOfText))), "(loaded text)");
}

void SpellLines::clear() {
  buffer_ = std::string();
  index_.reset();
  lineCount_ = 0;
  blockStarts_ = std::vector<std::uint64_t>();
  encoding_ = Encoding::Windows1252;
}

std::size_t SpellLines::memoryUsed() const {
  return buffer_.capacity() + lineCount_ * sizeof(Entry) + blockStarts_.capacity() * sizeof(std::uint64_t);
}

// Steps forward from `from`, since a scan asks for positions further and further on, mostly a
// few lines apart; further off it gallops, then searches the last stretch by halves. An empty
// line starts where the next one does, so the last line starting at or before `at` holds it.
std::size_t SpellLines::lineAt(std::uint64_t at, std::size_t from) const {
  constexpr std::size_t kSteps = 16;
  const std::size_t count = lineCount_;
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

// Divides the text, which ends before any Ctrl-Z, into pieces, each starting at a line's start.
// On a worker each, the pieces' lines are counted, the count told to `counted`, which may throw,
// and their bytes tallied for the encoding; then each piece's lines, cut to the longest text
// allowed, are moved to the front of the piece and indexed straight into their place in the
// index; last the pieces close up. Indexing is the second half of a load's progress.
void SpellLines::build(std::string&& bytes, std::string_view source, const LoadProgress& progress,
                       const std::function<void(std::uintmax_t linesAtMost)>& counted) {
  clear();
  const bool byteOrderMark = bytes.starts_with(kByteOrderMark);
  const std::size_t start = byteOrderMark ? kByteOrderMark.size() : 0;

  const std::size_t pieces = pieceCount(bytes.size() - start);
  const std::vector<std::size_t> starts = pieceStarts(bytes, start, pieces);
  WorkerPool workers(std::min<std::size_t>(pieces, defaultWorkerThreads()), "load");

  SharedProgress told(progress);
  // firstLines[piece] is where the piece's lines start in the index, once summed up.
  std::vector<std::size_t> firstLines(pieces + 1);
  std::vector<Utf8Tally> tallies(pieces);
  workers.run(pieces, [&](std::size_t piece) {
    const std::string_view text = std::string_view(bytes).substr(starts[piece], starts[piece + 1] - starts[piece]);
    // A block at a time, each ending after a line ending, which no UTF-8 sequence holds: the
    // counts add up, and a stopped load is seen between blocks.
    for (std::size_t from = 0; from < text.size();) {
      told.report(0.5);
      const std::size_t to = pastLineEnding(text, std::min(text.size(), from + kBytesCountedAtOnce));
      firstLines[piece + 1] += linesIn(text.substr(from, to - from));
      if (!byteOrderMark) tallies[piece] += tallyUtf8(text.substr(from, to - from));
      from = to;
    }
  });
  std::partial_sum(firstLines.begin(), firstLines.end(), firstLines.begin());
  const std::size_t lines = firstLines.back();
  // As linesAtMost counts them, a last line ending starting one more line.
  if (counted) counted(lines + (bytes.size() == start || bytes.back() == '\n' || bytes.back() == '\r' ? 1 : 0));
  if (lines > kMaxLines) {
    throw LoadError("Cannot load file " + std::string(source) + ": it has more lines than Quorvane can search");
  }
  Utf8Tally tally;
  for (const Utf8Tally& pieceTally : tallies) tally += pieceTally;
  const Encoding encoding = byteOrderMark ? Encoding::Utf8 : tally.encoding();

  index_ = std::make_unique_for_overwrite<Entry[]>(lines);
  encoding_ = encoding;
  // destinations[piece] is where the piece's bytes kept go in the buffer, once summed up.
  std::vector<std::size_t> destinations(pieces + 1);
  // Every thread counts the lines it has indexed.
  std::atomic<std::size_t> indexed = 0;
  workers.run(pieces, [&](std::size_t piece) {
    destinations[piece + 1] =
        indexPiece(bytes, starts[piece], starts[piece + 1], firstLines[piece + 1] - firstLines[piece],
                   index_.get() + firstLines[piece], [&](std::size_t linesMore) {
                     const std::size_t done = indexed += linesMore;
                     told.report(0.5 + 0.5 * static_cast<double>(done) / static_cast<double>(lines));
                   });
  });
  std::partial_sum(destinations.begin(), destinations.end(), destinations.begin());
  placeEntries(firstLines, destinations, workers);
  lineCount_ = lines;

  // The pieces move left, each onto what the pieces before it no longer keep.
  for (std::size_t piece = 0; piece < pieces; ++piece) {
    told.report(1);
    std::memmove(bytes.data() + destinations[piece], bytes.data() + starts[piece],
                 destinations[piece + 1] - destinations[piece]);
  }
  bytes.resize(destinations.back());
  // Making the buffer fit copies it, which for a moment holds the text twice: worth it only when
  // much was dropped (lines cut to the longest text allowed, many line endings).
  if (bytes.capacity() - bytes.size() > bytes.capacity() / kMostSlackKept) bytes.shrink_to_fit();
  buffer_ = std::move(bytes);
}

void SpellLines::placeEntries(const std::vector<std::size_t>& firstLines, const std::vector<std::size_t>& destinations,
                              WorkerPool& workers) {
  const std::size_t lines = firstLines.back();
  constexpr std::size_t kLinesPerBlock = std::size_t{1} << kLinesPerBlockShift;
  blockStarts_.resize((lines + kLinesPerBlock - 1) >> kLinesPerBlockShift);
  std::size_t piece = 0;
  for (std::size_t block = 0; block < blockStarts_.size(); ++block) {
    const std::size_t first = block << kLinesPerBlockShift;
    while (firstLines[piece + 1] <= first) ++piece;
    blockStarts_[block] = destinations[piece] + index_[first].offsetInBlock;
  }
  const std::size_t pieces = destinations.size() - 1;
  workers.run(pieces, [&](std::size_t piece) {
    for (std::size_t line = firstLines[piece]; line < firstLines[piece + 1]; ++line) {
      Entry& entry = index_[line];
      entry.offsetInBlock = static_cast<std::uint32_t>(destinations[piece] + entry.offsetInBlock -
                                                       blockStarts_[line >> kLinesPerBlockShift]);
    }
  });
}

// Moves the `lines` lines of bytes [from, to) to the front of that stretch, each cut to the longest
// text allowed, and writes their entries to `entries`, offsets counted from `from`. Returns the
// bytes kept; calls `report(lines)` with the lines indexed since it was last called, every so
// many lines and first at the start.
template <typename Report>
std::size_t SpellLines::indexPiece(std::string& bytes, std::size_t from, std::size_t to, std::size_t lines,
                                   Entry* entries, Report report) const {
  char* const text = bytes.data();
  std::size_t read = from;
  std::size_t written = 0;
  for (std::size_t line = 0; line < lines; ++line) {
    if (line % kLinesPerProgressReport == 0) report(line == 0 ? 0 : kLinesPerProgressReport);
    const LineScan scan = scanLine(text, read, to);
    const std::size_t length = scan.end - read <= kMaxTextLength
                                   ? scan.end - read
                                   : cutToMaxLength(std::string_view(text + read, scan.end - read), encoding_).size();
    char* const stored = text + from + written;
    if (stored != text + read) std::memmove(stored, text + read, length);
    // The first two commas of the line as cut, as divideLine finds them.
    const std::size_t first = scan.commas[0] < length ? scan.commas[0] : kNoComma;
    const std::size_t second = scan.commas[1] < length ? scan.commas[1] : kNoComma;
    const std::string_view points =
        second == kNoComma ? std::string_view() : std::string_view(stored + first + 1, second - first - 1);
    entries[line] = {static_cast<std::uint32_t>(written), static_cast<std::uint16_t>(length),
                     static_cast<std::uint16_t>(first == kNoComma ? 0 : first),
                     static_cast<std::uint16_t>(second != kNoComma  ? second + 1
                                                : first != kNoComma ? first + 1
                                                                    : 0),
                     quorvane::pointsValue(points)};
    written += length;

    read = scan.end;
    if (read < to) read += (text[read] == '\r' && read + 1 < to && text[read + 1] == '\n') ? 2 : 1;
  }
  return written;
}

}  // namespace quorvane
