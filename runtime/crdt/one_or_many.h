#pragma once
// Small sequences for the document's per-key state. Almost every key of a document has exactly
// one live value and no superseded ones, so a slot should cost one element in place and a
// pointer, and allocate nothing: a large document would otherwise spend much of its memory,
// and of its writing, copying and freeing, on empty vectors and one small allocation per key.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zarn::crdt::detail {

// A vector kept behind one pointer, allocated at the first element: eight bytes while empty.
template <class T>
class SpillVector {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  SpillVector() = default;
  SpillVector(const SpillVector& other)
      : many_(other.many_ ? std::make_unique<std::vector<T>>(*other.many_) : nullptr) {}
  SpillVector(SpillVector&&) noexcept = default;
  SpillVector& operator=(const SpillVector& other) {
    if (this != &other) *this = SpillVector(other);
    return *this;
  }
  SpillVector& operator=(SpillVector&&) noexcept = default;

  bool empty() const { return size() == 0; }
  std::size_t size() const { return many_ ? many_->size() : 0; }
  T* begin() { return many_ ? many_->data() : nullptr; }
  T* end() { return many_ ? many_->data() + many_->size() : nullptr; }
  const T* begin() const { return many_ ? many_->data() : nullptr; }
  const T* end() const { return many_ ? many_->data() + many_->size() : nullptr; }

  void reserve(std::size_t count) { vector().reserve(count); }
  void push_back(const T& value) { vector().push_back(value); }
  // `at` points into this sequence; answers the inserted element.
  T* insert(const T* at, const T& value) {
    const auto index = static_cast<std::ptrdiff_t>(at - begin());
    std::vector<T>& v = vector();
    return &*v.insert(v.begin() + index, value);
  }
  void erase(const T* at) {
    many_->erase(many_->begin() + static_cast<std::ptrdiff_t>(at - begin()));
  }

 private:
  std::vector<T>& vector() {
    if (!many_) many_ = std::make_unique<std::vector<T>>();
    return *many_;
  }
  std::unique_ptr<std::vector<T>> many_;
};

// A sequence that holds one element in place and more behind a pointer.
template <class T>
class OneOrMany {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  bool empty() const { return size() == 0; }
  std::size_t size() const { return spilled() ? many_.size() : one_count_; }

  T* begin() { return spilled() ? many_.begin() : &one_; }
  T* end() { return begin() + size(); }
  const T* begin() const { return spilled() ? many_.begin() : &one_; }
  const T* end() const { return begin() + size(); }
  T& back() { return *(end() - 1); }
  const T& back() const { return *(end() - 1); }

  void push_back(const T& value) {
    if (!spilled() && one_count_ == 0) {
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
    if (!spilled() && one_count_ == 0) {
      push_back(value);
      return begin();
    }
    spill();
    return many_.insert(many_.begin() + index, value);
  }

  void erase(const T* at) {
    if (!spilled()) {
      one_count_ = 0;
      return;
    }
    many_.erase(at);
  }

 private:
  // Once spilled, the elements stay behind the pointer, even when fewer remain.
  bool spilled() const { return spilled_ != 0; }
  void spill() {
    if (spilled()) return;
    many_.reserve(2);
    if (one_count_ != 0) many_.push_back(one_);
    spilled_ = 1;
  }

  T one_{};
  std::uint8_t one_count_ = 0;
  std::uint8_t spilled_ = 0;
  SpillVector<T> many_;
};

}  // namespace zarn::crdt::detail
