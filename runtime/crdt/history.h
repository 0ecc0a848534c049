#pragma once
#include <cstdint>
#include <vector>

#include "runtime/crdt/doc_state.h"

namespace zarn::crdt::detail {

// The changes the document holds that the state at `old_heads` lacks, by falling log index.
std::vector<std::uint32_t> changes_since(const DocState& doc,
                                         const std::vector<std::uint32_t>& old_heads);

}  // namespace zarn::crdt::detail
