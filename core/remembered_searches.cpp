#include "quorvane/remembered_searches.h"

#include <algorithm>
#include <new>

namespace quorvane {

std::size_t RememberedSearches::bytesOf(const Remembered& remembered) {
  return remembered.flags.size() * sizeof(std::uint64_t) + remembered.hits.lines.bytesHeld();
}

std::size_t RememberedSearches::bytesHeld() const {
  std::size_t bytes = 0;
  for (const Remembered& remembered : remembered_) bytes += bytesOf(remembered);
  return bytes;
}

void RememberedSearches::remember(const FlaggedFor& flaggedFor, std::span<const std::uint64_t> flags,
                                  const HitLines& hits) {
  remembered_.remove_if([&](const Remembered& remembered) { return remembered.flaggedFor == flaggedFor; });
  const std::size_t bytes = flags.size() * sizeof(std::uint64_t) + hits.lines.bytesHeld();
  if (bytes > bytesAtMost_) return;
  std::size_t kept = bytesHeld();
  while (kept + bytes > bytesAtMost_) {
    kept -= bytesOf(remembered_.back());
    remembered_.pop_back();
  }
  try {
    remembered_.push_front({flaggedFor, {flags.begin(), flags.end()}, hits});
  } catch (const std::bad_alloc&) {
  }
}

const RememberedSearches::Remembered* RememberedSearches::find(const FlaggedFor& flaggedFor) {
  const auto found = std::find_if(remembered_.begin(), remembered_.end(),
                                  [&](const Remembered& remembered) { return remembered.flaggedFor == flaggedFor; });
  if (found == remembered_.end()) return nullptr;
  remembered_.splice(remembered_.begin(), remembered_, found);
  return &remembered_.front();
}

}  // namespace quorvane
