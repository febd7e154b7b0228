#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "quorvane/encoding.h"
#include "quorvane/text.h"

namespace quorvane {

// A file could not be opened, is no regular file, does not fit in memory, or failed while being
// read. The message names the file; the box that shows it adds the final ".".
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The lines of one spell file, in file order, held in one flat buffer with an index. Each line's
// fields, points value and lowercased text are worked out once, when the file is loaded.
class SpellLines {
 public:
  // Replaces the lines with those of the file at `path`. Throws LoadError when it cannot be
  // opened, is no regular file or does not fit in memory (the list is then empty), or when
  // reading fails part-way (the lines read before the failure are kept).
  void loadFile(const std::string& path);
  // Replaces the lines with those of `bytes`, by the same line rules.
  void loadBytes(std::string_view bytes);
  void clear();

  std::size_t size() const { return index_.size(); }
  bool empty() const { return index_.empty(); }
  Encoding encoding() const { return encoding_; }

  std::string_view line(std::size_t i) const { return text(buffer_, i); }
  std::string_view lowercasedLine(std::size_t i) const { return text(lowercased_, i); }
  LineFields fields(std::size_t i) const { return fieldsOf(buffer_, i); }
  LineFields lowercasedFields(std::size_t i) const { return fieldsOf(lowercased_, i); }
  std::int16_t pointsValue(std::size_t i) const { return index_[i].points; }

  // Bytes held for the lines: the buffer, its lowercased twin and the index.
  std::size_t memoryUsed() const;

 private:
  static constexpr std::uint16_t kNoComma = 0xFFFF;

  struct Entry {
    std::uint64_t offset;
    std::uint16_t length;
    std::uint16_t firstComma;   // kNoComma when the line has none
    std::uint16_t secondComma;  // kNoComma when there is no comma after the first
    std::int16_t points;
  };

  void build(std::string&& bytes);
  std::string_view text(const std::string& from, std::size_t i) const {
    return std::string_view(from).substr(index_[i].offset, index_[i].length);
  }
  LineFields fieldsOf(const std::string& from, std::size_t i) const;

  std::string buffer_;
  std::string lowercased_;
  std::vector<Entry> index_;
  Encoding encoding_ = Encoding::Windows1252;
};

}  // namespace quorvane
