#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quorvane {

// The names of the lines flagged in a stretch of a search's flags, one bit a line, in file order,
// each after its size and from where the search's name filter first matches it: a filter that
// starts with that one can only match there or later. They are kept only while they
// take at most the room they were given: a search that narrows the last one by typing on then
// reads them in one sweep, where it would otherwise fetch each name from all over the loaded
// text. Each stretch's names are kept by the thread that flags it, in a cache line of their own.
class alignas(64) FlaggedNames {
 public:
  bool kept() const { return kept_; }
  // Starts keeping the names of a new search's flagged lines, in at most `room` bytes. Once set
  // aside, that room is used again by the searches after.
  void start(std::size_t room) {
    names_.clear();
    room_ = room;
    kept_ = true;
  }
  // Keeps no names; their lines' names are read from the lines.
  void letGo() {
    names_.clear();
    kept_ = false;
  }
  // Adds the name of the next flagged line, from where the filter first matches it. Names that
  // outgrow their room, or find no memory for it, are let go.
  void add(std::string_view nameFromMatch);

  // Unflags, in `flags`, which hold a flag for each name kept, the lines whose names do not hold
  // the lowercased, non-empty `filter` read with A-Z as a-z, which starts with the filter the
  // names were kept for; lets their names go and keeps the others from where `filter` matches.
  void keepHolding(std::string_view filter, std::span<std::uint64_t> flags);

  std::size_t bytesHeld() const { return names_.capacity(); }

 private:
  std::string names_;
  std::size_t room_ = 0;
  bool kept_ = false;
};

}  // namespace quorvane
