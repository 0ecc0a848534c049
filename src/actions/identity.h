#pragma once
// Fresh identities for sheets, charts, comments and replies.

#include <string>

namespace quillo {

// A new random (version 4) UUID in hyphenated lower-case text, 36 characters.
std::string new_identity();

}  // namespace quillo
