#pragma once
// Makes allocations fail on one thread, as when memory runs out: while a FailLargeAllocations
// lives, every allocation of at least its size made through operator new on the thread that
// created it throws std::bad_alloc. Other threads (the workers) allocate as usual.

#include <cstddef>

namespace quillo::testing {

class FailLargeAllocations {
 public:
  explicit FailLargeAllocations(std::size_t bytes);
  ~FailLargeAllocations();
  FailLargeAllocations(const FailLargeAllocations&) = delete;
  FailLargeAllocations& operator=(const FailLargeAllocations&) = delete;

  // How many allocations were refused so far.
  static std::size_t refused();
};

}  // namespace quillo::testing
