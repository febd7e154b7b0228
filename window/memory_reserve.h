#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace quorvane {

// Memory held back from everything else, to be handed back when memory has run out, so that what
// must work then has room (telling the user, say). Held in pieces, so that after it was handed
// back as much of it as memory allows is set aside again.
class MemoryReserve {
 public:
  static constexpr std::size_t kPiece = std::size_t{1} << 20;

  // Nothing is set aside until setAside.
  MemoryReserve() = default;
  MemoryReserve(const MemoryReserve&) = delete;
  MemoryReserve& operator=(const MemoryReserve&) = delete;

  // Sets aside `bytes` from now on, as far as memory allows; again after release, what is missing.
  void setAside(std::size_t bytes);
  void setAside();
  void release() { pieces_.clear(); }

 private:
  std::vector<std::unique_ptr<char[]>> pieces_;
  std::size_t wantedPieces_ = 0;
};

}  // namespace quorvane
