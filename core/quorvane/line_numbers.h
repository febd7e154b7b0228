#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quorvane {

// Line numbers a search lists, shared by every copy and read only once made: either held on
// their own, written once into storage that starts uninitialised, or a whole order of the lines
// shared with the orders, which then costs nothing to hand over and is kept for as long as any
// copy of it is, even past the orders.
class LineNumbers {
 public:
  using value_type = std::uint32_t;
  using const_iterator = const std::uint32_t*;
  using iterator = const_iterator;

  LineNumbers() = default;

  // `count` line numbers of their own, to be written through `writable` before they are read.
  static LineNumbers uninitialised(std::size_t count) {
    std::shared_ptr<std::uint32_t[]> held = std::make_shared_for_overwrite<std::uint32_t[]>(count);
    return LineNumbers(std::move(held), count, count * sizeof(std::uint32_t));
  }
  // Line numbers of their own, made elsewhere.
  static LineNumbers holding(std::vector<std::uint32_t> numbers) {
    const auto held = std::make_shared<const std::vector<std::uint32_t>>(std::move(numbers));
    const std::size_t count = held->size();
    return LineNumbers(std::shared_ptr<const std::uint32_t[]>(held, held->data()), count,
                       count * sizeof(std::uint32_t));
  }
  // Every line in `order`, shared with it.
  static LineNumbers sharing(std::shared_ptr<const std::vector<std::uint32_t>> order) {
    const std::size_t count = order->size();
    return LineNumbers(std::shared_ptr<const std::uint32_t[]>(order, order->data()), count, 0);
  }

  // Only for line numbers of their own, before any copy of them is made.
  std::uint32_t* writable() { return const_cast<std::uint32_t*>(held_.get()); }

  const std::uint32_t* data() const { return held_.get(); }
  const std::uint32_t* begin() const { return held_.get(); }
  const std::uint32_t* end() const { return held_.get() + size_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::uint32_t operator[](std::size_t i) const { return held_[i]; }
  // Bytes held by these line numbers alone, not by an order they share.
  std::size_t bytesHeld() const { return bytesHeld_; }

  friend bool operator==(const LineNumbers& a, const LineNumbers& b) { return std::ranges::equal(a, b); }

 private:
  LineNumbers(std::shared_ptr<const std::uint32_t[]> held, std::size_t size, std::size_t bytesHeld)
      : held_(std::move(held)), size_(size), bytesHeld_(bytesHeld) {}

  std::shared_ptr<const std::uint32_t[]> held_;
  std::size_t size_ = 0;
  std::size_t bytesHeld_ = 0;
};

}  // namespace quorvane
