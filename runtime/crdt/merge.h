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

// Some changes of a document, in its log order, without the rest of its history: actors and
// keys are numbered within the set, and dependencies are named by hash.
struct ChangeSetState {
  std::vector<ActorId> actors;
  std::vector<std::string> keys;
  std::vector<Change> changes;  // dep_begin indexes dep_hashes; op_begin indexes ops
  std::vector<ChangeHash> dep_hashes;
  std::vector<Op> ops;
  std::vector<OpId> preds;
  TextArena texts;  // the text values of ops
};

// The changes `which` of `doc` (ascending log indices).
ChangeSetState extract_changes(const DocState& doc, std::span<const std::uint32_t> which);

// Applies the changes of `set` that the target lacks, in the set's order. Fails, restoring the
// target, when one depends on a change that is in neither.
std::expected<void, std::string> apply_changes(DocState& target, const ChangeSetState& set);

}  // namespace zarn::crdt::detail
