#pragma once
// A value that copies share until one of them is written. A holder may hand a copy to
// another thread that only reads it: the writer copies the value whenever anyone else still
// holds it, so a reader never sees it change.

#include <atomic>
#include <memory>
#include <utility>

namespace quillo {

template <class T>
class CopyOnWrite {
 public:
  CopyOnWrite() : value_(empty()) {}
  explicit CopyOnWrite(T value) : value_(std::make_shared<T>(std::move(value))) {}
  CopyOnWrite(const CopyOnWrite&) = default;
  CopyOnWrite& operator=(const CopyOnWrite&) = default;
  // A moved-from holder holds an empty value, as a new one does.
  CopyOnWrite(CopyOnWrite&& other) noexcept : value_(std::exchange(other.value_, empty())) {}
  CopyOnWrite& operator=(CopyOnWrite&& other) noexcept {
    value_ = std::exchange(other.value_, empty());
    return *this;
  }

  const T& operator*() const { return *value_; }
  const T* operator->() const { return value_.get(); }

  // The value to write: a copy of its own first when anyone else holds it.
  T& edit() {
    if (value_.use_count() == 1) {
      // The last other holder let go, maybe on another thread: its reads happened before.
      std::atomic_thread_fence(std::memory_order_acquire);
    } else {
      value_ = std::make_shared<T>(std::as_const(*value_));
    }
    return *value_;
  }

  // Whether `other` holds this very value, not an equal copy.
  bool shares(const CopyOnWrite& other) const { return value_ == other.value_; }

  friend bool operator==(const CopyOnWrite& a, const CopyOnWrite& b) {
    return a.value_ == b.value_ || *a.value_ == *b.value_;
  }

 private:
  // Every empty holder shares one value, which edit() never writes since it is shared.
  static const std::shared_ptr<T>& empty() {
    static const std::shared_ptr<T> value = std::make_shared<T>();
    return value;
  }

  std::shared_ptr<T> value_;
};

}  // namespace quillo
