/*
 * Generates a random UUID with libuuid and returns its lower-case text.
 */
#include "actions/identity.h"

#include <uuid/uuid.h>

namespace quillo {

std::string new_identity() {
  uuid_t id;
  uuid_generate_random(id);
  char text[37];
  uuid_unparse_lower(id, text);
  return std::string(text, 36);
}

}  // namespace quillo
