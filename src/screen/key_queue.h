#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <vector>

#include "screen/key.h"

namespace tarvo {

// Keys read and not yet taken, oldest first. A ring whose size is a power of two: a key is one
// store and one load. The first keys are held in the queue itself, beside what a key reads
// anyway; a burst (typeahead, a paste of thousands) moves them to the heap, doubled as it fills.
class KeyQueue {
 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Key;
    using difference_type = std::ptrdiff_t;
    using pointer = const Key*;
    using reference = const Key&;
    const_iterator() = default;
    const_iterator(const KeyQueue* q, std::size_t i) : q_(q), i_(i) {}
    const Key& operator*() const { return (*q_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator was = *this;
      ++i_;
      return was;
    }
    bool operator==(const const_iterator&) const = default;

   private:
    const KeyQueue* q_ = nullptr;
    std::size_t i_ = 0;
  };

  KeyQueue() = default;
  template <class It>
  KeyQueue(It first, It last) {
    for (; first != last; ++first) push_back(*first);
  }
  // The ring may be the queue's own: a copy takes the keys, never the place.
  KeyQueue(const KeyQueue& other) : KeyQueue(other.begin(), other.end()) {}
  KeyQueue& operator=(const KeyQueue& other) {
    if (this != &other) {
      clear();
      for (Key key : other) push_back(key);
    }
    return *this;
  }

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  // The i-th key from the oldest; i below size().
  Key& operator[](std::size_t i) { return ring_[(head_ + i) & mask_]; }
  const Key& operator[](std::size_t i) const { return ring_[(head_ + i) & mask_]; }
  Key& front() { return ring_[head_]; }
  const Key& front() const { return ring_[head_]; }

  void push_back(Key key) {
    if (size_ > mask_) grow();
    ring_[(head_ + size_) & mask_] = key;
    ++size_;
  }
  // A key given back, to be taken again first.
  void push_front(Key key) {
    if (size_ > mask_) grow();
    head_ = (head_ - 1) & mask_;
    ring_[head_] = key;
    ++size_;
  }
  void pop_front() {
    head_ = (head_ + 1) & mask_;
    --size_;
  }
  // Keeps the oldest n keys, n at most size().
  void truncate(std::size_t n) { size_ = n; }
  void clear() { head_ = size_ = 0; }

  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size_}; }

  // The same keys in the same order, wherever each queue holds them.
  bool operator==(const KeyQueue& other) const {
    return size_ == other.size_ && std::equal(begin(), end(), other.begin());
  }

 private:
  static constexpr std::size_t Inline = 16;

  // Out of line: the ring grows a few times in a whole run, if at all.
  [[gnu::cold, gnu::noinline]] void grow() {
    std::vector<Key> bigger((mask_ + 1) * 2);
    for (std::size_t i = 0; i < size_; ++i) bigger[i] = (*this)[i];
    heap_.swap(bigger);
    ring_ = heap_.data();
    mask_ = heap_.size() - 1;
    head_ = 0;
  }

  std::array<Key, Inline> inline_{};
  Key* ring_ = inline_.data();
  std::size_t mask_ = Inline - 1;
  std::size_t head_ = 0;
  std::size_t size_ = 0;
  std::vector<Key> heap_;
};

}  // namespace tarvo
