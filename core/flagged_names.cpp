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
// each word back with only its kept flags once the walk has left it. A word that keeps all its
// flags is left as it is: unwritten, it stays in every processor's cache that holds it.
class FlagWalk {
 public:
  explicit FlagWalk(std::span<std::uint64_t> flags) : flags_(flags), left_(flags.empty() ? 0 : flags.front()) {}

  // Keeps or drops the next flagged line.
  void next(bool keep) {
    while (left_ == 0) {
      writeBack();
      ++word_;
      kept_ = 0;
      left_ = flags_[word_];
    }
    kept_ |= (left_ & -left_) * keep;
    left_ &= left_ - 1;
  }
  // Writes back the word the walk is in, once every flagged line is walked.
  void finish() {
    if (word_ < flags_.size()) writeBack();
  }

 private:
  void writeBack() {
    if (flags_[word_] != kept_) flags_[word_] = kept_;
  }

  std::span<std::uint64_t> flags_;
  std::size_t word_ = 0;
  std::uint64_t left_;      // the current word's flags not walked yet
  std::uint64_t kept_ = 0;  // the current word's flags walked and kept
};

}  // namespace

// The room is set aside at once, so that the names never move as they grow.
void FlaggedNames::add(std::string_view name) {
  if (!kept_) return;
  const std::size_t entry = sizeBytes(name.size()) + name.size();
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
  if (name.size() < kLongName) {
    names_.push_back(static_cast<char>(name.size()));
  } else {
    const auto size = static_cast<std::uint32_t>(name.size());
    names_.push_back(static_cast<char>(kLongName));
    names_.append(reinterpret_cast<const char*>(&size), sizeof size);
  }
  names_.append(name);
}

// The kept names are moved down over those let go, so the names read are always past the names
// written.
void FlaggedNames::keepHolding(std::string_view filter, std::span<std::uint64_t> flags) {
  FlagWalk walk(flags);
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
    const bool holds = holdsLowered(std::string_view(read + header, size), filter, end);
    walk.next(holds);
    if (holds) {
      if (write != read) std::memmove(write, read, header + size);
      write += header + size;
    }
    read += header + size;
  }
  walk.finish();
  names_.resize(static_cast<std::size_t>(write - names_.data()));
}

}  // namespace quorvane
