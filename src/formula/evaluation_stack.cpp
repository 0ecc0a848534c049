/*
 * Runs a callback on a per-thread stack that is mapped once and switched to with ucontext,
 * reporting each switch to the address sanitizer when it is built in. The caller publishes a Task
 * through a thread-local and swaps into task_entry on a freshly made context. task_entry runs the
 * callback, keeps any exception in the Task and swaps back.
 */
#include "formula/evaluation_stack.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <exception>
#include <new>

#include "formula/nesting.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUILLO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLO_ASAN 1
#endif
#endif

#ifdef QUILLO_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace quillo {

namespace {

// The sanitizer must know about every switch of stacks, or it misreads frames and unwinding.
void start_switch(void** fake_stack, const void* bottom, std::size_t size) {
#ifdef QUILLO_ASAN
  __sanitizer_start_switch_fiber(fake_stack, bottom, size);
#else
  (void)fake_stack, (void)bottom, (void)size;
#endif
}
void finish_switch(void* fake_stack, const void** bottom, std::size_t* size) {
#ifdef QUILLO_ASAN
  __sanitizer_finish_switch_fiber(fake_stack, bottom, size);
#else
  (void)fake_stack, (void)bottom, (void)size;
#endif
}

// Reserved address space with a guard page below it; pages are committed when first touched.
class StackMapping {
 public:
  StackMapping() {
    // One extra page is mapped and made inaccessible at the lowest address, and the stack grows
    // downward toward it.
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* p = mmap(nullptr, kEvaluationStackBytes + page, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // On failure base_ stays null, so bottom() is null and callers run directly on their own
    // stack.
    if (p == MAP_FAILED) return;
    mprotect(p, page, PROT_NONE);
    base_ = static_cast<char*>(p);
    guard_ = page;
  }
  ~StackMapping() {
    if (base_) munmap(base_, kEvaluationStackBytes + guard_);
  }
  StackMapping(const StackMapping&) = delete;
  StackMapping& operator=(const StackMapping&) = delete;
  char* bottom() const { return base_ ? base_ + guard_ : nullptr; }

 private:
  char* base_ = nullptr;
  std::size_t guard_ = 0;
};

struct Task {
  void (*fn)(void*);
  void* arg;
  std::exception_ptr error;
  ucontext_t caller;
  ucontext_t callee;
  const void* caller_bottom = nullptr;
  std::size_t caller_size = 0;
};

// makecontext starts task_entry with no arguments, so the Task reaches it through this pointer.
thread_local Task* t_task = nullptr;
thread_local bool t_on_stack = false;

void task_entry() {
  Task& task = *t_task;
  // Records the caller's stack bounds, which the switch back must name.
  finish_switch(nullptr, &task.caller_bottom, &task.caller_size);
  try {
    task.fn(task.arg);
  } catch (...) {
    task.error = std::current_exception();
  }
  // This stack is left for good until the next task starts on it afresh.
  start_switch(nullptr, task.caller_bottom, task.caller_size);
  swapcontext(&task.callee, &task.caller);
}

}  // namespace

void run_on_evaluation_stack(void (*fn)(void*), void* arg) {
  thread_local StackMapping mapping;
  if (t_on_stack || !mapping.bottom()) {
    fn(arg);
    return;
  }
  Task task{fn, arg, nullptr, {}, {}};
  Task* const outer = t_task;
  t_task = &task;
  t_on_stack = true;
  getcontext(&task.callee);
  task.callee.uc_stack.ss_sp = mapping.bottom();
  task.callee.uc_stack.ss_size = kEvaluationStackBytes;
  // With no successor context, task_entry has to swap back to the caller itself rather than
  // return.
  task.callee.uc_link = nullptr;
  makecontext(&task.callee, task_entry, 0);
  void* fake_stack = nullptr;
  start_switch(&fake_stack, mapping.bottom(), kEvaluationStackBytes);
  // Blocks until task_entry swaps back into task.caller; fake_stack then lets the sanitizer resume
  // the caller's frames.
  swapcontext(&task.caller, &task.callee);
  finish_switch(fake_stack, nullptr, nullptr);
  t_on_stack = false;
  t_task = outer;
  // Rethrown only after t_on_stack and t_task are restored.
  if (task.error) std::rethrow_exception(task.error);
}

}  // namespace quillo
