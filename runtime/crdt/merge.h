#pragma once
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "runtime/crdt/doc_state.h"

namespace zarn::crdt::detail {

// Applies the source's committed changes that the target lacks; on failure the target is restored.
std::expected<void, std::string> merge_into(DocState& target, const DocState& source);
std::expected<void, std::string> merge_into(DocState& target, const LogSnapshot& source);

}  // namespace zarn::crdt::detail
