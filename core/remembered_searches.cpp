/*
 * Keeps the flags and hits of past searches in a list ordered by latest use, within a byte budget.
 * Remembering a search puts it at the front and drops others from the back, and finding one moves
 * it to the front.
 */
#include "quorvane/remembered_searches.h"

#include <algorithm>
#include <new>

namespace quorvane {

std::size_t RememberedSearches::bytesOf(const Remembered& remembered) {
  // Ends of 2048 lines each add 4096 * 4 = 16384 bytes.
  const std::size_t ends = remembered.endsAwaitingOrder
                               ? remembered.endsAwaitingOrder->first.size() + remembered.endsAwaitingOrder->last.size()
                               : 0;
  return remembered.flags.size() * sizeof(std::uint64_t) + remembered.hits.lines.bytesHeld() +
         ends * sizeof(std::uint32_t);
}

std::size_t RememberedSearches::bytesHeld() const {
  std::size_t bytes = 0;
  for (const Remembered& remembered : remembered_) bytes += bytesOf(remembered);
  return bytes;
}

void RememberedSearches::remember(const FlaggedFor& flaggedFor, std::span<const std::uint64_t> flags,
                                  const HitLines& hits) {
  // Running out of memory here only means the search is not remembered; the caller still has its
  // hits.
  try {
    remember({flaggedFor, {flags.begin(), flags.end()}, hits, std::nullopt});
  } catch (const std::bad_alloc&) {
  }
}

void RememberedSearches::rememberAwaiting(const FlaggedFor& flaggedFor, std::span<const std::uint64_t> flags,
                                          SortOrder order, const EndsOfOrder& ends) {
  try {
    // The hit list stays empty and carries just the order; the ends mark the entry as awaiting it.
    remember({flaggedFor, {flags.begin(), flags.end()}, HitLines{{}, order}, ends});
  } catch (const std::bad_alloc&) {
  }
}

void RememberedSearches::remember(Remembered&& remembered) {
  // Goes first, so that the replaced entry's bytes do not count against the new one.
  remembered_.remove_if([&](const Remembered& held) { return held.flaggedFor == remembered.flaggedFor; });
  const std::size_t bytes = bytesOf(remembered);
  if (bytes > bytesAtMost_) return;
  std::size_t kept = bytesHeld();
  // With a limit of 100, 90 held and 30 to add, entries go until at most 70 are held. An empty
  // list holds 0, which ends the loop before back() could be called on it.
  while (kept + bytes > bytesAtMost_) {
    kept -= bytesOf(remembered_.back());
    remembered_.pop_back();
  }
  remembered_.push_front(std::move(remembered));
}

const RememberedSearches::Remembered* RememberedSearches::find(const FlaggedFor& flaggedFor) {
  const auto found = std::find_if(remembered_.begin(), remembered_.end(),
                                  [&](const Remembered& remembered) { return remembered.flaggedFor == flaggedFor; });
  if (found == remembered_.end()) return nullptr;
  // Splicing relinks the node without copying it; the pointer returned holds until that entry is
  // dropped.
  remembered_.splice(remembered_.begin(), remembered_, found);
  return &remembered_.front();
}

}  // namespace quorvane
