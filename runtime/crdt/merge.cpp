// Merging: the source's changes that the target lacks are copied over in the source's log order
// (which is causal) and integrated exactly like loaded changes.

#include <algorithm>

#include "runtime/crdt/doc_state.h"
#include "runtime/crdt/merge.h"

namespace zarn::crdt::detail {

namespace {

// Walks back from the source's heads through dependencies and collects the source change indices
// whose hashes the target lacks. It does not descend past a change the target already holds. For
// example, if head 5 depends on 4 and 3, 4 depends on 3, and the target holds 3, the result is {4,
// 5}.
template <class Log>
std::vector<std::uint32_t> missing_changes(const DocState& target, const Log& source) {
  std::vector<std::uint32_t> out;
  std::vector<std::uint32_t> stack;
  std::vector<bool> seen(source.changes.size(), false);
  for (std::uint32_t h : source.heads) {
    if (!target.change_index.contains(source.changes[h].hash)) stack.push_back(h);
  }
  while (!stack.empty()) {
    const std::uint32_t i = stack.back();
    stack.pop_back();
    // A change can be pushed once by each of several dependents before it is popped, so the second
    // pop is skipped.
    if (seen[i]) continue;
    seen[i] = true;
    out.push_back(i);
    const Change& c = source.changes[i];
    for (std::uint32_t d = 0; d < c.dep_count; ++d) {
      const std::uint32_t dep = source.change_deps[c.dep_begin + d];
      if (!seen[dep] && !target.change_index.contains(source.changes[dep].hash)) {
        stack.push_back(dep);
      }
    }
  }
  // Depth-first order is arbitrary, and copy_changes needs ascending log index.
  std::sort(out.begin(), out.end());
  return out;
}

// What copying changes needs of where they come from: the log of a document or of a snapshot
// of one.
template <class Log>
struct LogSource {
  // Holds a reference, so a LogSource must not outlive the log it reads.
  const Log& doc;
  const auto& changes() const { return doc.changes; }
  const auto& ops() const { return doc.ops; }
  const auto& preds() const { return doc.preds; }
  std::size_t actor_count() const { return doc.actors.size(); }
  const ActorId& actor(std::uint32_t a) const { return doc.actors[a]; }
  std::string_view key(std::uint32_t k) const { return doc.keys[k]; }
  const auto& texts() const { return doc.texts; }
  // Answers the hash rather than the index, because indices differ between the two logs and the
  // target resolves hashes through change_index.
  const ChangeHash& dep(const Change& c, std::uint32_t d) const {
    return doc.changes[doc.change_deps[c.dep_begin + d]].hash;
  }
};

// Copies source.changes()[i] for every i of `which` (ascending, so causal) into the target.
template <class Source>
std::expected<void, std::string> copy_changes(DocState& target, const Source& source,
                                              std::span<const std::uint32_t> which) {
  // Taken before anything is appended, so any failure undoes every change copied by earlier
  // iterations too.
  const DocState::Checkpoint cp = target.checkpoint();
  // Source actor index to target actor index, filled on first use; UINT32_MAX means not mapped
  // yet.
  std::vector<std::uint32_t> actor_map(source.actor_count(), UINT32_MAX);
  const auto map_actor = [&](std::uint32_t a) -> std::expected<std::uint32_t, std::string> {
    if (actor_map[a] == UINT32_MAX) {
      if (auto found = target.find_actor(source.actor(a))) {
        actor_map[a] = *found;
      } else if (target.actors.size() >= kMaxActors) {
        return std::unexpected(std::string("too many actors"));
      } else {
        actor_map[a] = target.add_actor(source.actor(a));
      }
    }
    return actor_map[a];
  };
  // Counter 0 is the null id and stays null. Any other id reads actor_map unchecked, so its actor
  // must already have gone through map_actor, as the loops below ensure.
  const auto map_id = [&](OpId id) -> OpId {
    if (id.counter == 0) return OpId{};
    return OpId{id.counter, actor_map[id.actor]};
  };

  const auto fail = [&](std::string message) -> std::expected<void, std::string> {
    target.restore(cp);
    return std::unexpected(std::move(message));
  };
  for (std::uint32_t i : which) {
    const Change& sc = source.changes()[i];
    Change c = sc;
    // The change's ops and dependencies are appended at the target's current ends, so their
    // offsets are rebased there.
    c.op_begin = static_cast<std::uint32_t>(target.ops.size());
    c.dep_begin = static_cast<std::uint32_t>(target.change_deps.size());
    for (std::uint32_t d = 0; d < sc.dep_count; ++d) {
      auto it = target.change_index.find(source.dep(sc, d));
      // A dependency is either already in the target or earlier in `which`, and so already
      // integrated.
      if (it == target.change_index.end()) return fail("a merged change has a missing dependency");
      target.change_deps.push_back(it->second);
    }
    // Every actor an operation names authored a change in the source's history.
    auto author = map_actor(sc.actor);
    if (!author) return fail(author.error());
    c.actor = *author;
    for (std::uint32_t k = 0; k < sc.op_count; ++k) {
      const Op& so = source.ops()[sc.op_begin + k];
      // A map operation has no element, so only its object is checked.
      for (OpId ref : {so.obj, so.on_list ? so.elem : OpId{}}) {
        if (ref.counter != 0) {
          if (auto m = map_actor(ref.actor); !m) return fail(m.error());
        }
      }
      Op op = so;
      op.obj = map_id(so.obj);
      if (so.on_list) {
        op.elem = map_id(so.elem);
      } else {
        // Keys are matched by text, since key numbers differ between the tables.
        op.key = target.intern_key(source.key(so.key));
      }
      if (so.value_tag == ScalarTag::Text) {
        // The text is re-added to the target's arena, which gives a new offset.
        op.value_bits = target.texts.add(source.texts().at(so.value_bits));
      }
      op.pred_begin = static_cast<std::uint32_t>(target.preds.size());
      for (const OpId pred : op_preds(source.ops(), source.preds(), sc.op_begin + k)) {
        if (auto m = map_actor(pred.actor); !m) return fail(m.error());
        target.preds.push_back(map_id(pred));
      }
      target.ops.push_back(std::move(op));
    }
    // Passes the source's hash along with the rebased change.
    if (auto ok = target.integrate_change(c, &sc.hash); !ok) return fail(ok.error());
  }
  target.undo.clear();
  return {};
}

template <class Log>
std::expected<void, std::string> merge_log(DocState& target, const Log& source) {
  // Uncommitted target operations are committed first, so the copied operations are not appended
  // behind them.
  target.commit();
  const std::vector<std::uint32_t> missing = missing_changes(target, source);
  // When nothing is missing, no checkpoint is taken and the target's undo state stays as it is.
  if (missing.empty()) return {};
  return copy_changes(target, LogSource<Log>{source}, missing);
}

}  // namespace

std::expected<void, std::string> merge_into(DocState& target, const DocState& source) {
  return merge_log(target, source);
}

std::expected<void, std::string> merge_into(DocState& target, const LogSnapshot& source) {
  return merge_log(target, source);
}

}  // namespace zarn::crdt::detail
