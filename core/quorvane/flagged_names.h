#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvane {

// A stretch of whole words of one writing of a search's flags (FlaggedLines::stamp), which one
// thread flags on its own.
struct FlagsStretch {
  std::uint64_t stamp = 0;
  std::size_t firstWord = 0;
  std::size_t endWord = 0;

  friend bool operator==(const FlagsStretch&, const FlagsStretch&) = default;
};

// The names of the lines flagged in a stretch of a search's flags, one bit a line, in file order,
// each after its size and from where the search's name filter first matches it: a filter that
// starts with that one can only match there or later. They are kept only while they
// take at most the room they were given: a search that narrows the last one by typing on then
// reads them in one sweep, where it would otherwise fetch each name from all over the loaded
// text. Each stretch's names are kept by the thread that flags it, in a cache line of their own.
// The names say which stretch of which flags they were kept for, and are read only for those:
// names left from flags written since are never taken for theirs.
class alignas(64) FlaggedNames {
 public:
  // Adds the names of a stretch's lines as they are flagged, in file order.
  class Keeping {
   public:
    // Adds the name of the next flagged line, from where the filter first matches it. Names that
    // outgrow their room, or find no memory for it, are let go.
    void add(std::string_view nameFromMatch) { names_.add(nameFromMatch); }

   private:
    friend class FlaggedNames;
    explicit Keeping(FlaggedNames& names) : names_(names) {}
    FlaggedNames& names_;
  };

  // Lets the names kept go and starts keeping those of the lines flagged in `stretch` for the
  // lowercased `filter`, in at most `room` bytes. Once set aside, that room is used again by the
  // searches after, until one keeps no names.
  Keeping start(const FlagsStretch& stretch, std::string_view filter, std::size_t room);
  // Lets the names kept go with their room, and keeps none of the lines flagged next.
  Keeping keepNone();

  // Whether the names of `stretch` are kept, for a filter that `filter` starts with.
  bool keptFor(const FlagsStretch& stretch, std::string_view filter) const {
    return keptFor_ == stretch && filter.starts_with(filter_);
  }
  // Where the names of `stretch` are kept for a filter that the lowercased, non-empty `filter`
  // starts with: unflags, in `words`, the whole words of the flags as rewritten with the stamp
  // `narrowed`, the lines of the stretch whose names do not hold `filter` read with A-Z as a-z;
  // lets their names go and keeps the others from where `filter` matches, for the same stretch of
  // the flags as rewritten; and says so. Otherwise changes nothing and says false.
  bool narrow(const FlagsStretch& stretch, std::uint64_t narrowed, std::string_view filter,
              std::span<std::uint64_t> words);

  // Keeps no names; their lines' names are read from the lines.
  void letGo() {
    names_.clear();
    keptFor_.reset();
  }

  std::size_t bytesHeld() const { return names_.capacity(); }

 private:
  void add(std::string_view nameFromMatch);

  std::string names_;
  std::size_t room_ = 0;
  std::optional<FlagsStretch> keptFor_;  // while names are kept
  std::string filter_;                   // that they were kept for
};

}  // namespace quorvane
