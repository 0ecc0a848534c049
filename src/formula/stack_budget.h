#pragma once
// How much of the current thread's stack a recalculation may use. Formula trees can nest as
// deep as their 32 KB text allows, so evaluation measures its real stack use instead of
// counting levels, whose size varies with the build.

#include <cstddef>
#include <cstdint>

namespace quillo {

class StackBudget {
 public:
  // Measured from the caller's frame; keeps a safety margin above the thread's stack end.
  StackBudget();

  // Bytes used since construction.
  std::size_t used() const { return base_ - here(); }
  bool exhausted() const { return here() < floor_; }

 private:
  static std::uintptr_t here() {
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  }
  std::uintptr_t base_;
  std::uintptr_t floor_;
};

}  // namespace quillo
