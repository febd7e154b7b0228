#include "quorvane/flagged_names.h"

#include <bit>
#include <cstring>
#include <new>

#include "quorvane/text.h"

namespace quorvane {
namespace {

// A name's size is one byte, or, from this size on, this byte and then the size's four bytes.
constexpr std::size_t kLongName = 0xFF;

std::size_t sizeBytes(std::size_t nameSize) { return nameSize < kLongName ? 1 : 1 + sizeof(std::uint32_t); }

// Walks the flagged lines of a stretch of flags in order, keeping or dropping each, and writes
// each word back with only its kept flags once the walk has left it.
class FlagWalk {
 public:
  explicit FlagWalk(std::span<std::uint64_t> flags) : flags_(flags), left_(flags.empty() ? 0 : flags.front()) {}

  // Keeps or drops the next flagged line.
  void next(bool keep) {
    while (left_ == 0) {
      flags_[word_++] = kept_;
      kept_ = 0;
      left_ = flags_[word_];
    }
    kept_ |= (left_ & -left_) * keep;
    left_ &= left_ - 1;
  }
  // Writes back the word the walk is in, once every flagged line is walked.
  void finish() {
    if (word_ < flags_.size()) flags_[word_] = kept_;
  }

 private:
  std::span<std::uint64_t> flags_;
  std::size_t word_ = 0;
  std::uint64_t left_;      // the current word's flags not walked yet
  std::uint64_t kept_ = 0;  // the current word's flags walked and kept
};

// Writes `name` after its size at `at`, which lies at or before where `name` is, and says where
// the entry ends.
char* writeEntry(char* at, std::string_view name) {
  if (name.size() < kLongName) {
    *at++ = static_cast<char>(name.size());
  } else {
    const auto size = static_cast<std::uint32_t>(name.size());
    *at++ = static_cast<char>(kLongName);
    std::memcpy(at, &size, sizeof size);
    at += sizeof size;
  }
  if (at != name.data()) std::memmove(at, name.data(), name.size());
  return at + name.size();
}

}  // namespace

FlaggedNames::Keeping FlaggedNames::start(const FlagsStretch& stretch, std::string_view filter, std::size_t room) {
  letGo();
  filter_ = filter;
  room_ = room;
  keptFor_ = stretch;
  return Keeping(*this);
}

FlaggedNames::Keeping FlaggedNames::keepNone() {
  letGo();
  std::string().swap(names_);
  return Keeping(*this);
}

// The room is set aside at once, so that the names never move as they grow.
void FlaggedNames::add(std::string_view nameFromMatch) {
  if (!keptFor_) return;
  const std::size_t entry = sizeBytes(nameFromMatch.size()) + nameFromMatch.size();
  if (entry > room_ - names_.size()) {
    letGo();
    return;
  }
  try {
    names_.reserve(room_);
  } catch (const std::bad_alloc&) {
    letGo();
    return;
  }
  names_.resize(names_.size() + entry);
  writeEntry(names_.data() + names_.size() - entry, nameFromMatch);
}

// Each kept name is moved down over those let go, from where the filter matches it, so what is
// read always lies past what is written.
bool FlaggedNames::narrow(const FlagsStretch& stretch, std::uint64_t narrowed, std::string_view filter,
                          std::span<std::uint64_t> words) {
  if (!keptFor(stretch, filter)) return false;
  FlagWalk walk(words.subspan(stretch.firstWord, stretch.endWord - stretch.firstWord));
  const char* const end = names_.data() + names_.size();
  const char* read = names_.data();
  char* write = names_.data();
  while (read != end) {
    std::size_t size = static_cast<unsigned char>(*read);
    std::size_t header = 1;
    if (size == kLongName) {
      std::uint32_t longSize;
      std::memcpy(&longSize, read + 1, sizeof longSize);
      size = longSize;
      header += sizeof longSize;
    }
    const std::string_view name(read + header, size);
    const std::size_t match = findLowercasedShort(name, filter, end);
    walk.next(match != std::string_view::npos);
    if (match != std::string_view::npos) write = writeEntry(write, name.substr(match));
    read += header + size;
  }
  walk.finish();
  names_.resize(static_cast<std::size_t>(write - names_.data()));
  keptFor_->stamp = narrowed;
  filter_ = filter;
  return true;
}

}  // namespace quorvane
