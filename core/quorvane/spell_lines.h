#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "quorvane/encoding.h"

namespace quorvane {

class WorkerPool;

// A file could not be opened, is no regular file, does not fit in memory or in the line numbers
// a search uses, or failed while being read. The message names the file; the box that shows it
// adds the final ".".
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The load ended part-way: a read failed, or the file changed while it was read. The whole lines
// read before are kept.
class LoadStoppedPartWay : public LoadError {
 public:
  using LoadError::LoadError;
};

// The file changed while it was read: it was written again, cut, or grew past the size it had
// when the read began, which is as far as it is read.
class LoadChangedWhileRead : public LoadStoppedPartWay {
 public:
  using LoadStoppedPartWay::LoadStoppedPartWay;
};

// The file does not fit in the memory there is: holding it takes `needed` bytes, of which the
// memory check found `room`. Nothing is loaded.
class LoadTooLargeForMemory : public LoadError {
 public:
  LoadTooLargeForMemory(const std::string& message, std::uintmax_t needed, std::uintmax_t room)
      : LoadError(message), needed_(needed), room_(room) {}
  std::uintmax_t needed() const { return needed_; }
  std::uintmax_t room() const { return room_; }

 private:
  std::uintmax_t needed_;
  std::uintmax_t room_;
};

// Told how much of a load is done, from 0 to 1, every so often while it runs, on the thread that
// loads. What it throws stops the load, on every thread the load runs on, within milliseconds,
// and leaves the lines empty.
using LoadProgress = std::function<void(double done)>;

// The lines of one spell file, in file order, held in one flat buffer with an index. Each line's
// fields and points value are worked out once, when the file is loaded.
class SpellLines {
 public:
  // Lines are numbered in 32 bits wherever a search lists them.
  static constexpr std::size_t kMaxLines = 0xFFFFFFFF;

  // Replaces the lines with those of the file at `path`. Throws LoadError when it cannot be
  // opened or is no regular file, LoadTooLargeForMemory when it does not fit in memory (the list
  // is then empty), and LoadStoppedPartWay when reading fails part-way, or LoadChangedWhileRead
  // when the file changes while it is read. A file is read up to the size it reported when it was
  // opened, and one that then holds more has grown while it was read; one that reports no size,
  // as those of /proc, is read for as long as the memory check admits what it holds.
  void loadFile(const std::string& path, const LoadProgress& progress = {});
  // Replaces the lines with those of `bytes`, by the same line rules.
  void loadBytes(std::string_view bytes);
  void clear();

  std::size_t size() const { return lineCount_; }
  bool empty() const { return lineCount_ == 0; }
  Encoding encoding() const { return encoding_; }

  std::string_view line(std::size_t i) const { return std::string_view(buffer_).substr(offset(i), index_[i].length); }
  // The length of line `i` in bytes, from the index alone.
  std::size_t lineLength(std::size_t i) const { return index_[i].length; }
  // The name and categories texts of the line, which the search matches against.
  std::string_view name(std::size_t i) const { return line(i).substr(0, index_[i].nameLength); }
  std::string_view categories(std::size_t i) const { return line(i).substr(index_[i].categoriesStart); }
  std::int16_t pointsValue(std::size_t i) const { return index_[i].points; }
  // How many of the two commas that part a line's fields it holds: 0, 1 or 2.
  std::size_t fieldCommas(std::size_t i) const {
    const Entry& entry = index_[i];
    return entry.categoriesStart == 0 ? 0 : entry.categoriesStart == entry.nameLength + 1 ? 1 : 2;
  }
  // The lines one after another with nothing between them, the start of line `i` in it, and the
  // line holding position `at` of it, looked for from line `from` on.
  std::string_view text() const { return buffer_; }
  std::uint64_t offset(std::size_t i) const { return blockStarts_[i >> kLinesPerBlockShift] + index_[i].offsetInBlock; }
  std::size_t lineAt(std::uint64_t at, std::size_t from) const;

  // Bytes held for the lines: the buffer and the index.
  std::size_t memoryUsed() const;

 private:
  // The lines are indexed in blocks of this many lines, each entry's offset counted from its
  // block's start: a block of lines cut to the longest text allowed spans far less than 4 GiB.
  static constexpr unsigned kLinesPerBlockShift = 16;

  // A line's place in the buffer, and what the search needs of its fields, worked out once.
  struct Entry {
    std::uint32_t offsetInBlock;
    std::uint16_t length;
    std::uint16_t nameLength;
    std::uint16_t categoriesStart;
    std::int16_t points;
  };

  // `bytes` end before any Ctrl-Z. `source` names where they came from, for the message when they
  // hold too many lines.
  void build(std::string&& bytes, std::string_view source, const LoadProgress& progress = {},
             const std::function<void(std::uintmax_t linesAtMost)>& counted = {});
  template <typename Report>
  std::size_t indexPiece(std::string& bytes, std::size_t from, std::size_t to, std::size_t lines, Entry* entries,
                         Report report) const;
  // Turns the entries' offsets within their pieces into offsets within their blocks, once the
  // pieces' places in the buffer, `destinations`, are known; sets the blocks' starts.
  void placeEntries(const std::vector<std::size_t>& firstLines, const std::vector<std::size_t>& destinations,
                    WorkerPool& workers);

  std::string buffer_;
  std::unique_ptr<Entry[]> index_;  // one entry a line
  std::size_t lineCount_ = 0;
  std::vector<std::uint64_t> blockStarts_;  // where each block of lines starts in the buffer
  Encoding encoding_ = Encoding::Windows1252;
};

}  // namespace quorvane
