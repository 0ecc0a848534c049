#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "runtime/crdt/doc_state.h"

namespace zarn::crdt::detail {

ActorId random_actor() {
  ActorId actor{};
  std::size_t filled = 0;
  while (filled < actor.size()) {
    const ssize_t got = getrandom(actor.data() + filled, actor.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      // Two documents sharing an actor would corrupt each other's history on merge.
      std::fputs("expected the kernel to provide random bytes for a document actor\n", stderr);
      std::abort();
    }
    filled += static_cast<std::size_t>(got);
  }
  return actor;
}

}  // namespace zarn::crdt::detail
