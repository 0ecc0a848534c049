#pragma once
// Bytes the program's allocator has handed out and not taken back, for the benchmarks that
// report what a structure costs per cell. The benchmarks run on the program's allocator
// (runtime/heap), whose own statistics count every thread's allocations.
#include <jemalloc/jemalloc.h>

#include <cstddef>
#include <cstdint>

namespace quillo::bench {

inline std::size_t heap_in_use() {
  // The statistics are a snapshot taken when the epoch advances.
  std::uint64_t epoch = 1;
  std::size_t size = sizeof epoch;
  mallctl("epoch", &epoch, &size, &epoch, size);
  std::size_t allocated = 0;
  size = sizeof allocated;
  mallctl("stats.allocated", &allocated, &size, nullptr, 0);
  return allocated;
}

// Hands the pages of freed memory back to the system, so that resident memory shows what is
// still in use (the allocator otherwise keeps them for later allocations, per thread's arena).
inline void heap_release_freed() {
  static_assert(MALLCTL_ARENAS_ALL == 4096);
  mallctl("arena.4096.purge", nullptr, nullptr, nullptr, 0);
}

}  // namespace quillo::bench
