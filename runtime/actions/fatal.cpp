/*
 * Prints the failed expectation to standard error and flushes it before aborting, so the message
 * is not lost.
 */
#include "runtime/actions/fatal.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>

namespace zarn::actions {

void fatal_stop(std::string_view expectation) {
  fmt::print(stderr, "fatal: {}\n", expectation);
  std::fflush(stderr);
  std::abort();
}

}  // namespace zarn::actions
