#include "formula/stack_budget.h"

#include <pthread.h>

#include <algorithm>

namespace quillo {

namespace {
// Left free for whatever runs below the evaluator (allocation, ICU, sanitizers).
constexpr std::uintptr_t kMargin = 256 * 1024;
// Used when the thread's stack cannot be measured, and never exceeded anyway.
constexpr std::uintptr_t kDefaultBudget = 1024 * 1024;
constexpr std::uintptr_t kMaxBudget = 64 * 1024 * 1024;
}  // namespace

StackBudget::StackBudget() : base_(here()), floor_(base_ - kDefaultBudget) {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
  void* low = nullptr;
  std::size_t size = 0;
  if (pthread_attr_getstack(&attr, &low, &size) == 0 && low != nullptr) {
    const auto bottom = reinterpret_cast<std::uintptr_t>(low);
    if (base_ > bottom + 2 * kMargin) {
      floor_ = std::max(bottom + kMargin, base_ - std::min(base_ - bottom, kMaxBudget));
    }
  }
  pthread_attr_destroy(&attr);
}

}  // namespace quillo
