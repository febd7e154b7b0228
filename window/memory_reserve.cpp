#include "window/memory_reserve.h"

#include <new>

namespace quorvane {

void MemoryReserve::setAside(std::size_t bytes) {
  wantedPieces_ = (bytes + kPiece - 1) / kPiece;
  pieces_.reserve(wantedPieces_);
  setAside();
}

// The pieces are never written, so that they take no room in the computer's memory, only in the
// program's address space.
void MemoryReserve::setAside() {
  try {
    while (pieces_.size() < wantedPieces_) pieces_.push_back(std::make_unique_for_overwrite<char[]>(kPiece));
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace quorvane
