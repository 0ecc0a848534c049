// The replaceable allocation functions of this test program, with a switch per thread.

#include "allocation_failure.h"

#include <cstdlib>
#include <new>

namespace quillo::testing {

namespace {
// thread_local, so only the thread that built the guard sees refusals; other threads allocate as
// usual.
thread_local std::size_t fail_from = 0;  // 0: allocations succeed
// Never reset, so refused() counts every refusal on this thread across guards.
thread_local std::size_t refused_count = 0;

void* allocate(std::size_t size) {
  // With a threshold of 4 MiB, a 5 MiB request throws and a 1 KiB request goes through.
  if (fail_from != 0 && size >= fail_from) {
    ++refused_count;
    throw std::bad_alloc();
  }
  // A zero-size request still takes one byte, so each call returns a distinct pointer that is not
  // null.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
}  // namespace

FailLargeAllocations::FailLargeAllocations(std::size_t bytes) {
  fail_from = bytes;
}
// Sets the threshold back to 0, not to any earlier value, so the guards do not nest.
FailLargeAllocations::~FailLargeAllocations() {
  fail_from = 0;
}
std::size_t FailLargeAllocations::refused() {
  return refused_count;
}

}  // namespace quillo::testing

void* operator new(std::size_t size) {
  return quillo::testing::allocate(size);
}
void* operator new[](std::size_t size) {
  return quillo::testing::allocate(size);
}
// The nothrow forms turn a refusal, or a malloc failure, into nullptr instead of an exception.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return quillo::testing::allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return quillo::testing::allocate(size);
  } catch (...) {
    return nullptr;
  }
}
// Each delete form frees with std::free to match the malloc in allocate.
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
