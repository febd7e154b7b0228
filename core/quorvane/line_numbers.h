#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace quorvane {

// Line numbers a search lists, shared by every copy and read only once made: either held on
// their own, written once into storage that starts uninitialised, or a whole order of the lines
// shared with the orders, which then costs nothing to hand over and is kept for as long as any
// copy of it is, even past the orders, or the lines in file order, which take no memory at all.
class LineNumbers {
 public:
  using value_type = std::uint32_t;

  // Reads the numbers held, or the line numbers in file order where none are.
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::uint32_t;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::uint32_t;

    const_iterator() = default;
    const_iterator(const std::uint32_t* held, std::size_t at) : held_(held), at_(at) {}

    std::uint32_t operator*() const { return held_ ? held_[at_] : static_cast<std::uint32_t>(at_); }
    std::uint32_t operator[](difference_type n) const { return *(*this + n); }
    const_iterator& operator++() { return *this += 1; }
    const_iterator operator++(int) { return std::exchange(*this, *this + 1); }
    const_iterator& operator--() { return *this -= 1; }
    const_iterator operator--(int) { return std::exchange(*this, *this - 1); }
    const_iterator& operator+=(difference_type n) {
      at_ = static_cast<std::size_t>(static_cast<difference_type>(at_) + n);
      return *this;
    }
    const_iterator& operator-=(difference_type n) { return *this += -n; }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.at_ <=> b.at_; }

   private:
    const std::uint32_t* held_ = nullptr;
    std::size_t at_ = 0;
  };
  using iterator = const_iterator;

  LineNumbers() = default;

  // The first `count` line numbers in file order, held nowhere.
  static LineNumbers inFileOrder(std::size_t count) { return LineNumbers(nullptr, count, 0); }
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

  // The numbers held; null for the lines in file order, which none holds.
  const std::uint32_t* data() const { return held_.get(); }
  const_iterator begin() const { return {held_.get(), 0}; }
  const_iterator end() const { return {held_.get(), size_}; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::uint32_t operator[](std::size_t i) const { return held_ ? held_[i] : static_cast<std::uint32_t>(i); }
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
