#pragma once
// Recalculation runs on a stack of its own, of a fixed size, whatever thread calls it: the
// deepest evaluation the nesting limits allow then fits the same way on the UI thread, on a
// worker and in sanitizer builds, whose frames are several times larger.

#include <cstddef>

namespace quillo {

// Runs fn(arg) on the calling thread's evaluation stack (reserved once per thread, touched
// pages only) and returns when it returns; an exception it throws is thrown again here. A call
// made while already on that stack runs directly.
void run_on_evaluation_stack(void (*fn)(void*), void* arg);

}  // namespace quillo
