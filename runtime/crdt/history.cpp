// What changed between two states of one history, read from the change log.

#include <algorithm>
#include <queue>
#include <unordered_map>

#include "runtime/crdt/doc_state.h"
#include "runtime/crdt/document.h"
#include "runtime/crdt/history.h"

namespace zarn::crdt {

using detail::DocState;
using detail::Op;
using detail::OpId;

namespace detail {

// Changes are logged in causal order, so walking back from both ends by falling index meets
// every change the newer state holds and the older one lacks before their common past. The
// walk stops as soon as nothing on it comes from the newer state alone.
std::vector<std::uint32_t> changes_since(const DocState& doc,
                                         const std::vector<std::uint32_t>& old_heads) {
  constexpr std::uint8_t kOld = 1, kNew = 2;
  std::unordered_map<std::uint32_t, std::uint8_t> reached;
  std::priority_queue<std::uint32_t> queue;
  std::size_t new_only = 0;  // queued changes reached from the newer state alone
  const auto reach = [&](std::uint32_t change, std::uint8_t from) {
    auto [at, added] = reached.try_emplace(change, from);
    if (added) {
      queue.push(change);
      if (from == kNew) ++new_only;
    } else if (from == kOld && at->second == kNew) {
      at->second = kOld | kNew;
      --new_only;
    }
  };
  for (const std::uint32_t change : old_heads) reach(change, kOld);
  for (const std::uint32_t change : doc.heads) reach(change, kNew);
  std::vector<std::uint32_t> out;
  std::uint32_t last = UINT32_MAX;
  while (new_only > 0 && !queue.empty()) {
    const std::uint32_t change = queue.top();
    queue.pop();
    if (change == last) continue;
    last = change;
    const std::uint8_t from = reached[change];
    if (from == kNew) {
      --new_only;
      out.push_back(change);
    }
    const detail::Change& c = doc.changes[change];
    for (std::uint32_t d = 0; d < c.dep_count; ++d) {
      reach(doc.change_deps[c.dep_begin + d], from == kNew ? kNew : kOld);
    }
  }
  return out;
}

}  // namespace detail

namespace {

// The indices of the changes in `heads`; nothing when one is not in the history.
std::optional<std::vector<std::uint32_t>> head_indices(const DocState& doc,
                                                       std::span<const ChangeHash> heads) {
  std::vector<std::uint32_t> out;
  for (const ChangeHash& hash : heads) {
    const auto found = doc.change_index.find(hash);
    if (found == doc.change_index.end()) return std::nullopt;
    out.push_back(found->second);
  }
  return out;
}

}  // namespace

std::optional<std::vector<Document::Written>> Document::written_since(
    std::span<const ChangeHash> heads) const {
  const DocState& doc = *state_;
  const auto old_heads = head_indices(doc, heads);
  if (!old_heads) return std::nullopt;
  std::vector<Written> out;
  const auto add_ops = [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      const Op& op = doc.ops[i];
      out.push_back(
          {doc.public_id(op.obj), op.on_list ? std::string() : std::string(doc.keys[op.key])});
    }
  };
  for (const std::uint32_t change : detail::changes_since(doc, *old_heads)) {
    const detail::Change& c = doc.changes[change];
    add_ops(c.op_begin, std::size_t{c.op_begin} + c.op_count);
  }
  add_ops(doc.pending_begin, doc.ops.size());
  return out;
}

std::optional<Document::Written> Document::made_at(const ObjId& object) const {
  const DocState& doc = *state_;
  if (object.is_root()) return std::nullopt;
  const auto id = doc.internal_id(object);
  if (!id) return std::nullopt;
  const Op* op = nullptr;
  const auto& changes = doc.actor_changes[id->actor];
  // The actor's changes by sequence number hold ascending runs of counters.
  const auto after = std::upper_bound(
      changes.begin(), changes.end(), id->counter,
      [&](std::uint64_t counter, std::uint32_t c) { return counter < doc.changes[c].start_op; });
  if (after != changes.begin()) {
    const detail::Change& c = doc.changes[*(after - 1)];
    if (id->counter <= c.max_op()) op = &doc.ops[c.op_begin + (id->counter - c.start_op)];
  }
  if (op == nullptr && doc.pending_begin < doc.ops.size()) {
    const Op& first = doc.ops[doc.pending_begin];
    if (id->actor == first.id.actor && id->counter >= first.id.counter &&
        id->counter - first.id.counter < doc.ops.size() - doc.pending_begin) {
      op = &doc.ops[doc.pending_begin + (id->counter - first.id.counter)];
    }
  }
  if (op == nullptr || op->on_list || !(op->id == *id)) return std::nullopt;
  if (op->action != detail::Action::MakeMap && op->action != detail::Action::MakeList) {
    return std::nullopt;
  }
  return Written{doc.public_id(op->obj), std::string(doc.keys[op->key])};
}

}  // namespace zarn::crdt
