#pragma once
// A sequence that holds one element in place and more on the heap. Almost every key of a
// document has exactly one live value, so its slot allocates nothing; a large document would
// otherwise spend much of its writing, copying and freeing on one small allocation per key.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zarn::crdt::detail {

template <class T>
class OneOrMany {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  bool empty() const { return size() == 0; }
  std::size_t size() const { return heap_ ? many_.size() : one_count_; }

  T* begin() { return heap_ ? many_.data() : &one_; }
  T* end() { return begin() + size(); }
  const T* begin() const { return heap_ ? many_.data() : &one_; }
  const T* end() const { return begin() + size(); }
  T& back() { return *(end() - 1); }
  const T& back() const { return *(end() - 1); }

  void push_back(const T& value) {
    if (!heap_ && one_count_ == 0) {
      one_ = value;
      one_count_ = 1;
      return;
    }
    spill();
    many_.push_back(value);
  }

  // `at` points into this sequence; answers the inserted element.
  T* insert(const T* at, const T& value) {
    const auto index = static_cast<std::size_t>(at - begin());
    if (!heap_ && one_count_ == 0) {
      push_back(value);
      return begin();
    }
    spill();
    return &*many_.insert(many_.begin() + static_cast<std::ptrdiff_t>(index), value);
  }

  void erase(const T* at) {
    const auto index = static_cast<std::size_t>(at - begin());
    if (!heap_) {
      one_count_ = 0;
      return;
    }
    many_.erase(many_.begin() + static_cast<std::ptrdiff_t>(index));
  }

 private:
  // From here on the elements live on the heap.
  void spill() {
    if (heap_) return;
    many_.reserve(2);
    if (one_count_ != 0) many_.push_back(one_);
    heap_ = true;
  }

  T one_{};
  std::uint8_t one_count_ = 0;
  bool heap_ = false;
  std::vector<T> many_;
};

}  // namespace zarn::crdt::detail
