/*
 * Keeps taken names lower-cased, so names that differ only in case collide.
 */
#include "model/unique_names.h"

#include <fmt/format.h>

#include "model/unicode.h"

namespace quillo {

void UniqueNames::take(std::string_view name) {
  taken_.insert(to_lower_full(name));
}

std::string UniqueNames::claim(std::string_view name) {
  std::string unique(name);
  for (int n = 2; taken_.contains(to_lower_full(unique)); ++n) {
    // The suffix is always built from the original name, so it never nests.
    unique = fmt::format("{} ({})", name, n);
  }
  take(unique);
  return unique;
}

}  // namespace quillo
