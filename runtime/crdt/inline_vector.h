#pragma once
// Storage for the document's many small objects. Most maps of a large document (a cell) hold one
// entry and most keys one value, so each keeps its first element in place and allocates only
// for more: a vector's header and a heap block apiece would cost more than the data.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace zarn::crdt::detail {

// A heap value owned like a member: null until made, copied with its owner.
template <class T>
class Box {
 public:
  Box() = default;
  Box(const Box& other) : p_(other.p_ ? std::make_unique<T>(*other.p_) : nullptr) {}
  Box(Box&&) noexcept = default;
  Box& operator=(const Box& other) {
    if (this != &other) *this = Box(other);
    return *this;
  }
  Box& operator=(Box&&) noexcept = default;

  explicit operator bool() const { return p_ != nullptr; }
  T* get() const { return p_.get(); }
  T* operator->() const { return p_.get(); }
  T& operator*() const { return *p_; }
  T& make() {
    if (!p_) p_ = std::make_unique<T>();
    return *p_;
  }

 private:
  std::unique_ptr<T> p_;
};

// A vector whose first element sits in place; from the second on, all of them live in one heap
// block that grows by doubling (and never moves back).
template <class T>
class InlineVector {
  static_assert(std::is_nothrow_move_constructible_v<T>);

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  InlineVector() noexcept {}
  InlineVector(const InlineVector& other) {
    reserve(other.size_);
    for (const T& v : other) push_back(v);
  }
  InlineVector(InlineVector&& other) noexcept { take(other); }
  InlineVector& operator=(const InlineVector& other) {
    if (this != &other) *this = InlineVector(other);
    return *this;
  }
  InlineVector& operator=(InlineVector&& other) noexcept {
    if (this != &other) {
      clear_storage();
      take(other);
    }
    return *this;
  }
  ~InlineVector() { clear_storage(); }

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  T* data() { return on_heap() ? heap_ : in_place(); }
  const T* data() const { return on_heap() ? heap_ : in_place(); }
  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }
  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }
  T& back() { return data()[size_ - 1]; }

  void reserve(std::size_t count) {
    if (count > capacity_) move_to(count);
  }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (size_ == capacity_) move_to(std::min<std::size_t>(std::size_t{capacity_} * 2, UINT32_MAX));
    T* at = ::new (static_cast<void*>(data() + size_)) T(std::forward<Args>(args)...);
    ++size_;
    return *at;
  }
  void push_back(const T& v) { emplace_back(v); }
  void push_back(T&& v) { emplace_back(std::move(v)); }
  void pop_back() {
    --size_;
    data()[size_].~T();
  }

 private:
  bool on_heap() const { return capacity_ > 1; }
  T* in_place() { return std::launder(reinterpret_cast<T*>(one_)); }
  const T* in_place() const { return std::launder(reinterpret_cast<const T*>(one_)); }

  void move_to(std::size_t capacity) {
    T* block = static_cast<T*>(::operator new(capacity * sizeof(T)));
    T* old = data();
    for (std::uint32_t i = 0; i < size_; ++i) {
      ::new (static_cast<void*>(block + i)) T(std::move(old[i]));
      old[i].~T();
    }
    if (on_heap()) ::operator delete(heap_);
    heap_ = block;
    capacity_ = static_cast<std::uint32_t>(capacity);
  }
  void clear_storage() {
    T* items = data();
    for (std::uint32_t i = 0; i < size_; ++i) items[i].~T();
    if (on_heap()) ::operator delete(heap_);
    size_ = 0;
    capacity_ = 1;
  }
  // Leaves `other` empty and in place.
  void take(InlineVector& other) noexcept {
    if (other.on_heap()) {
      heap_ = other.heap_;
    } else if (other.size_ == 1) {
      ::new (static_cast<void*>(in_place())) T(std::move(*other.in_place()));
      other.in_place()->~T();
    }
    size_ = other.size_;
    capacity_ = other.capacity_;
    other.size_ = 0;
    other.capacity_ = 1;
  }

  union {
    alignas(T) unsigned char one_[sizeof(T)];
    T* heap_;
  };
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 1;
};

}  // namespace zarn::crdt::detail
