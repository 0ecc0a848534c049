#pragma once
#include <expected>
#include <string>

#include "runtime/crdt/doc_state.h"

namespace zarn::crdt::detail {

// Applies the source's committed changes that the target lacks; on failure the target is restored.
std::expected<void, std::string> merge_into(DocState& target, const DocState& source);

}  // namespace zarn::crdt::detail
