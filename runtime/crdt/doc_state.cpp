/*
 * Keeps a document's object tree in step with its operation log. integrate_change checks a
 * change's sequence number, dependencies and counters, hashes it, applies each operation through
 * apply_op and apply_to, and finally calls register_change to append it and update the heads.
 * While record_undo is set, every mutation of keys, entries, elements, objects and slots pushes an
 * Undo record. rollback and restore replay those records newest first before truncating the logs.
 * Local writes go through new_local_op, then apply_local_op, then commit, which packs the pending
 * ops into one change that depends on the current heads.
 */
#include "runtime/crdt/doc_state.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include <fmt/format.h>

namespace zarn::crdt::detail {

namespace {
// Maps with more entries than this get a hash index; small ones (a cell) stay a short vector.
constexpr std::size_t kIndexThreshold = 12;
}  // namespace

// The own actor gets index 0 and the root map becomes object 0 with the zero id, which is what
// public_id and internal_id map counter 0 to.
DocState::DocState(const ActorId& self_actor) {
  actors.push_back(self_actor);
  actor_rank.push_back(0);
  actor_changes.emplace_back();
  self = 0;
  objects.emplace_back();
  object_index.insert(id_hash(OpId{}), 0);
}

// Linear scan that returns the index of the first equal actor.
std::optional<std::uint32_t> DocState::find_actor(const ActorId& actor) const {
  for (std::uint32_t i = 0; i < actors.size(); ++i) {
    if (actors[i] == actor) return i;
  }
  return std::nullopt;
}

// An actor's rank is its position when all actors are sorted by their bytes, so less() breaks
// counter ties the same way in every document, whatever order actors were added in. For example,
// actors added as [C, A, B] get ranks [2, 0, 1].
static void rank_actors(const std::vector<ActorId>& actors, std::vector<std::uint32_t>& rank) {
  std::vector<std::uint32_t> order(actors.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(),
            [&](std::uint32_t a, std::uint32_t b) { return actors[a] < actors[b]; });
  rank.assign(actors.size(), 0);
  for (std::uint32_t r = 0; r < order.size(); ++r) rank[order[r]] = r;
}

// All ranks are recomputed, because a new actor can shift the rank of every actor that sorts after
// it.
std::uint32_t DocState::add_actor(const ActorId& actor) {
  actors.push_back(actor);
  actor_changes.emplace_back();
  rank_actors(actors, actor_rank);
  return static_cast<std::uint32_t>(actors.size() - 1);
}

void DocState::add_actors(std::span<const ActorId> more) {
  actors.insert(actors.end(), more.begin(), more.end());
  actor_changes.resize(actors.size());
  rank_actors(actors, actor_rank);
}

// A count at or above the current size changes nothing.
void DocState::truncate_actors(std::size_t count) {
  if (count >= actors.size()) return;
  actors.resize(count);
  actor_changes.resize(count);
  rank_actors(actors, actor_rank);
}

namespace {
// Sorting makes two documents with the same heads report the same list, however their heads
// vectors are ordered.
template <class Changes>
std::vector<ChangeHash> sorted_hashes(const Changes& changes,
                                      const std::vector<std::uint32_t>& heads) {
  std::vector<ChangeHash> out;
  out.reserve(heads.size());
  for (std::uint32_t h : heads) out.push_back(changes[h].hash);
  std::sort(out.begin(), out.end());
  return out;
}
}  // namespace

std::vector<ChangeHash> DocState::head_hashes() const {
  return sorted_hashes(changes, heads);
}

LogSnapshot::LogSnapshot(DocState& doc)
    : actors(doc.actors),
      changes(doc.changes.share()),
      change_deps(doc.change_deps.share()),
      ops(doc.ops.share()),
      preds(doc.preds.share()),
      texts(doc.texts.share()),
      keys(doc.keys.share()),
      heads(doc.heads) {}

std::vector<ChangeHash> LogSnapshot::head_hashes() const {
  return sorted_hashes(changes, heads);
}

std::optional<std::uint32_t> DocState::find_key(std::string_view key) const {
  return key_index.find(key_hash(key), [&](std::uint32_t k) { return keys[k] == key; });
}

// A known key returns its existing index. A new key is appended and indexed, and its KeyAdd record
// lets undo_to remove it through pop_key.
std::uint32_t DocState::intern_key(std::string_view key) {
  const std::uint32_t hash = key_hash(key);
  if (auto found = key_index.find(hash, [&](std::uint32_t k) { return keys[k] == key; })) {
    return *found;
  }
  auto k = static_cast<std::uint32_t>(keys.size());
  keys.push_back(key);
  key_index.insert(hash, k);
  if (record_undo) undo.push_back({Undo::Kind::KeyAdd, 0, k, {}});
  return k;
}

std::optional<std::uint32_t> DocState::find_object(OpId id) const {
  return object_index.find(id_hash(id), [&](std::uint32_t o) { return objects[o].id == id; });
}

// Counter 0 always means the root; the actor index is then ignored.
ObjId DocState::public_id(OpId id) const {
  if (id.counter == 0) return ObjId::root();
  return ObjId{id.counter, actors[id.actor]};
}

// An actor this document has never seen gives nullopt.
std::optional<OpId> DocState::internal_id(const ObjId& id) const {
  if (id.is_root()) return OpId{};
  auto a = find_actor(id.actor);
  if (!a) return std::nullopt;
  return OpId{id.counter, *a};
}

// With nothing live, the op sits in one_. Otherwise all live values move to the spill list, a sole
// one_ first, so `at` counts positions in the combined list. For example, one_ = 7 plus inserting
// 9 at position 1 gives spill live [7, 9] and one_ = kNone.
void Slot::insert_live(std::size_t at, std::uint32_t op) {
  if (one_ == kNone && (!spill_ || spill_->live.empty())) {
    one_ = op;
    return;
  }
  std::vector<std::uint32_t>& many = spill_.make().live;
  if (one_ != kNone) {
    many.reserve(2);
    many.push_back(one_);
    one_ = kNone;
  }
  many.insert(many.begin() + static_cast<std::ptrdiff_t>(at), op);
}

// A value in one_ is the only live one, so any `at` removes it. Once the spilled list empties,
// live() falls back to one_, which is kNone.
void Slot::erase_live(std::size_t at) {
  if (one_ != kNone) {
    one_ = kNone;
    return;
  }
  spill_->live.erase(spill_->live.begin() + static_cast<std::ptrdiff_t>(at));
}

// Indexed maps look the key up by hash and compare candidates by key. Maps without an index are
// scanned in creation order.
const MapEntry* DocState::find_entry(const Object& obj, std::uint32_t key) const {
  if (const FlatIndex* index = obj.index()) {
    auto found =
        index->find(mix_hash(key), [&](std::uint32_t e) { return obj.entries[e].key == key; });
    return found ? &obj.entries[*found] : nullptr;
  }
  for (const MapEntry& e : obj.entries) {
    if (e.key == key) return &e;
  }
  return nullptr;
}

// Casting away const is sound here because obj is itself mutable in this overload.
MapEntry* DocState::find_entry(Object& obj, std::uint32_t key) {
  return const_cast<MapEntry*>(std::as_const(*this).find_entry(std::as_const(obj), key));
}

// Once a map has more than kIndexThreshold entries (the 13th), the index is built from all
// existing entries at once; later entries are inserted one by one. Positions stay valid because
// entries are only appended here and popped from the back in undo_to.
std::uint32_t DocState::add_entry(std::uint32_t object, std::uint32_t key) {
  Object& obj = objects[object];
  auto pos = static_cast<std::uint32_t>(obj.entries.size());
  obj.entries.emplace_back().key = key;
  if (obj.index() != nullptr) {
    obj.extra->index.insert(mix_hash(key), pos);
  } else if (obj.entries.size() > kIndexThreshold) {
    FlatIndex& index = obj.extra.make().index;
    index.reserve(obj.entries.size() * 2);
    for (std::uint32_t i = 0; i < obj.entries.size(); ++i) {
      index.insert(mix_hash(obj.entries[i].key), i);
    }
  }
  if (record_undo) undo.push_back({Undo::Kind::EntryAdd, object, pos, {}});
  return pos;
}

// Objects are reported by reference, under the public id of the op that created them; any other op
// yields its scalar.
Value DocState::value_of(std::uint32_t index) const {
  const Op& op = ops[index];
  switch (op.action) {
    case Action::MakeMap:
      return ObjRef{ObjType::Map, public_id(op.id)};
    case Action::MakeList:
      return ObjRef{ObjType::List, public_id(op.id)};
    default:
      return std::visit([](auto&& v) -> Value { return std::move(v); }, scalar_of(op));
  }
}

namespace {
constexpr std::size_t kNotFound = SIZE_MAX;
// Searches from the back: the operations a write supersedes are almost always the latest.
std::size_t find_from_back(std::span<const std::uint32_t> slot_ops, const SharedLog<Op>& ops,
                           OpId id, std::uint64_t& work) {
  // Every comparison counts toward work, which check_preds compares with work_limit, so a long
  // superseded history is bounded while loading.
  for (std::size_t i = slot_ops.size(); i-- > 0;) {
    ++work;
    if (ops[slot_ops[i]].id == id) return i;
  }
  return kNotFound;
}
// Same search over the superseded ops, matching the op each DeadOp names.
std::size_t find_from_back(std::span<const DeadOp> slot_ops, const SharedLog<Op>& ops, OpId id,
                           std::uint64_t& work) {
  for (std::size_t i = slot_ops.size(); i-- > 0;) {
    ++work;
    if (ops[slot_ops[i].op].id == id) return i;
  }
  return kNotFound;
}
}  // namespace

// Keeps live ascending by id by walking back from the end. A new op is usually the greatest, so
// the walk normally stops at once.
void DocState::insert_live(Slot& slot, std::uint32_t op) {
  const auto live = slot.live();
  std::size_t at = live.size();
  while (at > 0 && less(ops[op].id, ops[live[at - 1]].id)) --at;
  slot.insert_live(at, op);
}

// Each predecessor must be live or already superseded at this slot. An unknown one rejects the op
// before anything changes. The limit is checked only after all searches, so one op may overshoot
// work_limit before failing.
std::expected<void, std::string> DocState::check_preds(const Slot& slot, std::uint32_t index) {
  for (const OpId pred : preds_of(index)) {
    if (find_from_back(slot.live(), ops, pred, work) == kNotFound &&
        find_from_back(slot.dead(), ops, pred, work) == kNotFound) {
      return std::unexpected(std::string("operation supersedes an unknown operation"));
    }
  }
  if (work > work_limit) return std::unexpected(std::string("document is too complex to load"));
  return {};
}

// The first supersession of a live op moves it to dead with count 1; later ones, from concurrent
// overwrites, only raise its count. Requires that check_preds has already found pred in live or
// dead.
void DocState::supersede(std::uint32_t object, std::uint32_t pos, Slot& slot, OpId pred) {
  const std::size_t at = find_from_back(slot.live(), ops, pred, work);
  if (at != kNotFound) {
    const std::uint32_t op = slot.live()[at];
    slot.erase_live(at);
    slot.push_dead(DeadOp{op, 1});
  } else {
    slot.dead()[find_from_back(slot.dead(), ops, pred, work)].succ++;
  }
  if (record_undo) undo.push_back({Undo::Kind::SuccInc, object, pos, pred});
}

// A make op whose new id already names an object is rejected here, before apply_to would add a
// second object under that id.
std::expected<void, std::string> DocState::apply_op(std::uint32_t index) {
  const Op& op = ops[index];
  auto found = find_object(op.obj);
  if (!found) return std::unexpected(std::string("operation targets an unknown object"));
  const bool makes = op.action == Action::MakeMap || op.action == Action::MakeList;
  if (makes && find_object(op.id)) {
    return std::unexpected(std::string("operation creates an object that already exists"));
  }
  return apply_to(index, *found);
}

// The caller's object index is still checked against the op's target id.
std::expected<void, std::string> DocState::apply_local_op(std::uint32_t index,
                                                          std::uint32_t object) {
  if (object >= objects.size() || objects[object].id != ops[index].obj) {
    return std::unexpected(std::string("operation targets an unknown object"));
  }
  return apply_to(index, object);
}

// Every error return comes before the first change to the tree, so a failed op leaves nothing to
// undo; only the work counter may have grown.
std::expected<void, std::string> DocState::apply_to(std::uint32_t index, std::uint32_t oi) {
  const Op& op = ops[index];
  const bool makes = op.action == Action::MakeMap || op.action == Action::MakeList;
  Slot* slot = nullptr;
  std::uint32_t pos = 0;
  bool fresh = false;  // the slot was created by this op, so undoing that creation covers it
  Object& obj = objects[oi];
  if (obj.type() == ObjType::Map) {
    if (op.on_list || op.insert) return std::unexpected(std::string("list operation on a map"));
    if (op.key >= keys.size()) return std::unexpected(std::string("operation has an unknown key"));
    MapEntry* entry = find_entry(obj, op.key);
    if (entry != nullptr) {
      if (auto ok = check_preds(entry->slot, index); !ok) return ok;
      pos = static_cast<std::uint32_t>(entry - obj.entries.data());
      slot = &entry->slot;
    } else {
      // With no entry at this key there is nothing to supersede, so any predecessor is an error. A
      // delete of an absent key does nothing.
      if (!preds_of(index).empty()) {
        return std::unexpected(std::string("operation supersedes an unknown operation"));
      }
      if (op.action == Action::Delete) return {};
      pos = add_entry(oi, op.key);
      slot = &objects[oi].entries[pos].slot;
      fresh = true;
    }
  } else {
    if (!op.on_list) return std::unexpected(std::string("map operation on a list"));
    auto& elements = obj.extra->elements;
    // Each list op counts the whole element list toward work, since find_element scans it
    // linearly.
    work += elements.size();
    if (work > work_limit) return std::unexpected(std::string("document is too complex to load"));
    const auto find_element = [&](OpId id) {
      return std::find_if(elements.begin(), elements.end(),
                          [&](const Element& e) { return e.id == id; });
    };
    if (op.insert) {
      if (!preds_of(index).empty() || op.action == Action::Delete) {
        return std::unexpected(std::string("malformed list insertion"));
      }
      std::size_t at = 0;
      // An elem counter of 0 means inserting at the head of the list.
      if (op.elem.counter != 0) {
        auto ref = find_element(op.elem);
        if (ref == elements.end()) {
          return std::unexpected(std::string("insertion after an unknown list element"));
        }
        at = static_cast<std::size_t>(ref - elements.begin()) + 1;
      }
      // Concurrent insertions after the same element: the greater id comes first.
      while (at < elements.size() && less(op.id, elements[at].id)) ++at;
      // The new element starts with its inserting op as its live value. Its ElementInsert record
      // removes the whole element, so no SlotInsert is recorded.
      Element el{op.id, {}};
      el.slot.insert_live(0, index);
      elements.insert(elements.begin() + static_cast<std::ptrdiff_t>(at), std::move(el));
      if (record_undo) {
        undo.push_back({Undo::Kind::ElementInsert, oi, static_cast<std::uint32_t>(at), op.id});
      }
    } else {
      // A put or delete on an existing element supersedes like a map entry does.
      auto el = find_element(op.elem);
      if (el == elements.end()) return std::unexpected(std::string("unknown list element"));
      if (auto ok = check_preds(el->slot, index); !ok) return ok;
      pos = static_cast<std::uint32_t>(el - elements.begin());
      slot = &el->slot;
    }
  }

  // slot stays null only for list insertion, whose value already sits in the new element.
  if (slot != nullptr) {
    for (const OpId pred : preds_of(index)) supersede(oi, pos, *slot, pred);
    // A delete only supersedes its predecessors and adds no live value.
    if (op.action != Action::Delete) {
      insert_live(*slot, index);
      if (record_undo && !fresh) undo.push_back({Undo::Kind::SlotInsert, oi, pos, op.id});
    }
  }
  // A make op also creates the object it names, under the op's id. Lists get an Extra to carry
  // their type and elements; maps get none until they grow an index.
  if (makes) {
    const ObjType type = op.action == Action::MakeMap ? ObjType::Map : ObjType::List;
    const OpId id = op.id;
    Object& made = objects.emplace_back();
    made.id = id;
    if (type == ObjType::List) made.extra.make().type = type;
    object_index.insert(id_hash(id), static_cast<std::uint32_t>(objects.size() - 1));
    // ObjectAdd is undone by popping the last object, which holds because records are replayed
    // newest first.
    if (record_undo) undo.push_back({Undo::Kind::ObjectAdd, 0, 0, id});
  }
  return {};
}

// Removes only the newest key, so keys must be removed in reverse order of interning.
void DocState::pop_key() {
  key_index.erase(key_hash(keys.back()), static_cast<std::uint32_t>(keys.size() - 1));
  keys.pop_back();
}

// Each record kind assumes that every newer record is already undone. For example, EntryAdd pops
// the last entry, which must be the one it added.
void DocState::undo_to(std::size_t mark) {
  while (undo.size() > mark) {
    const Undo u = undo.back();
    undo.pop_back();
    switch (u.kind) {
      case Undo::Kind::KeyAdd:
        pop_key();
        break;
      case Undo::Kind::ObjectAdd:
        object_index.erase(id_hash(u.id), static_cast<std::uint32_t>(objects.size() - 1));
        objects.pop_back();
        break;
      case Undo::Kind::EntryAdd: {
        Object& obj = objects[u.object];
        if (obj.index() != nullptr) {
          obj.extra->index.erase(mix_hash(obj.entries.back().key),
                                 static_cast<std::uint32_t>(obj.entries.size() - 1));
        }
        obj.entries.pop_back();
        break;
      }
      case Undo::Kind::ElementInsert: {
        auto& els = objects[u.object].extra->elements;
        // The recorded position is valid again because later insertions into this list were undone
        // first.
        els.erase(els.begin() + u.pos);
        break;
      }
      case Undo::Kind::SlotInsert:
      case Undo::Kind::SuccInc: {
        Object& obj = objects[u.object];
        Slot& slot =
            obj.type() == ObjType::Map ? obj.entries[u.pos].slot : obj.extra->elements[u.pos].slot;
        if (u.kind == Undo::Kind::SlotInsert) {
          slot.erase_live(find_from_back(slot.live(), ops, u.id, work));
          break;
        }
        // Reverses one supersession. When the count reaches 0 the op returns to live at its sorted
        // position. An op superseded by two concurrent writes has count 2, so undoing one of them
        // leaves it dead.
        const std::size_t at = find_from_back(slot.dead(), ops, u.id, work);
        if (--slot.dead()[at].succ == 0) {
          const std::uint32_t op = slot.dead()[at].op;
          slot.erase_dead(at);
          insert_live(slot, op);
        }
        break;
      }
    }
  }
}

// Each dependency that is a head is replaced by the last head, with head_slot giving its position
// in constant time. The new change then becomes a head. For example, heads [4, 7] plus change 9
// depending on 4 gives [7, 9].
void DocState::register_change(const Change& c) {
  const auto idx = static_cast<std::uint32_t>(changes.size());
  changes.push_back(c);
  change_index.emplace(c.hash, idx);
  actor_changes[c.actor].push_back(idx);
  for (std::uint32_t d = 0; d < c.dep_count; ++d) {
    const std::uint32_t dep = change_deps[c.dep_begin + d];
    const std::uint32_t at = head_slot[dep];
    if (at == kNotHead) continue;
    head_slot[heads.back()] = at;
    heads[at] = heads.back();
    heads.pop_back();
    head_slot[dep] = kNotHead;
  }
  head_slot.push_back(static_cast<std::uint32_t>(heads.size()));
  heads.push_back(idx);
  // Counters, pending_begin and committed_texts move to the end of the log, so everything appended
  // so far counts as committed.
  max_op = std::max(max_op, c.max_op());
  committed_max_op = max_op;
  pending_begin = static_cast<std::uint32_t>(ops.size());
  committed_texts = texts.size();
}

std::expected<void, std::string> DocState::integrate_change(Change c, const ChangeHash* known) {
  const auto who = [&] { return hex_text(actors[c.actor].data(), actors[c.actor].size()); };
  const auto& own = actor_changes[c.actor];
  // Sequence numbers run 1, 2, 3 per actor without gaps. With two changes known, only seq 3 is
  // accepted: 1 or 2 is a duplicate, and 4 lacks its predecessor.
  if (c.seq != own.size() + 1) {
    if (c.seq <= own.size()) {
      return std::unexpected(fmt::format("duplicate change {} of actor {}", c.seq, who()));
    }
    return std::unexpected(
        fmt::format("change {} of actor {} is missing its predecessor", c.seq, who()));
  }
  if (c.op_count == 0) {
    return std::unexpected(fmt::format("change {} of actor {} is empty", c.seq, who()));
  }
  // start_op must exceed the counters of the actor's previous change and of every dependency. For
  // example, a previous max of 10 and dependencies with max 15 and 8 require start_op of at least
  // 16.
  std::uint64_t min_start = own.empty() ? 1 : changes[own.back()].max_op() + 1;
  std::vector<std::uint32_t> deps(change_deps.begin() + c.dep_begin,
                                  change_deps.begin() + c.dep_begin + c.dep_count);
  std::sort(deps.begin(), deps.end());
  // A sorted copy is made only to detect repeated dependencies; the stored order is unchanged.
  if (std::adjacent_find(deps.begin(), deps.end()) != deps.end()) {
    return std::unexpected(fmt::format("change {} of actor {} repeats a dependency", c.seq, who()));
  }
  for (std::uint32_t dep : deps) min_start = std::max(min_start, changes[dep].max_op() + 1);
  // Keeps every counter below kMaxCounter so it fits the 48-bit field. The subtraction form cannot
  // overflow the way start_op + op_count could.
  if (c.start_op < min_start || c.start_op >= kMaxCounter ||
      c.op_count > kMaxCounter - c.start_op) {
    return std::unexpected(
        fmt::format("change {} of actor {} has impossible operation counters", c.seq, who()));
  }
  // Op ids are derived from start_op here rather than taken from input, before hashing and
  // applying.
  for (std::uint32_t i = 0; i < c.op_count; ++i)
    ops.mut(c.op_begin + i).id = OpId{c.start_op + i, c.actor};
  // A given hash skips hashing; the index check then rejects a change already in the log.
  c.hash = known != nullptr ? *known : hash_change(*this, c);
  if (change_index.contains(c.hash)) {
    return std::unexpected(
        fmt::format("duplicate change {}", hex_text(c.hash.data(), c.hash.size())));
  }
  // An op failing partway leaves the earlier ops of this change applied; the caller takes them
  // back through a Checkpoint.
  for (std::uint32_t i = 0; i < c.op_count; ++i) {
    auto applied = apply_op(c.op_begin + i);
    if (!applied) {
      return std::unexpected(fmt::format("change {} of actor {}, operation {}: {}", c.seq, who(),
                                         i + 1, applied.error()));
    }
  }
  register_change(c);
  return {};
}

// The next counter after max_op makes the op newer than any known op. Its predecessors must be
// appended next, starting at pred_begin.
std::uint32_t DocState::new_local_op(OpId obj, Action action) {
  Op op;
  op.id = OpId{++max_op, self};
  op.obj = obj;
  op.action = action;
  op.pred_begin = static_cast<std::uint32_t>(preds.size());
  ops.push_back(std::move(op));
  return static_cast<std::uint32_t>(ops.size() - 1);
}

void DocState::reserve_local(std::uint32_t object, std::size_t entries, std::size_t op_count) {
  ops.reserve(ops.size() + op_count);
  preds.reserve(preds.size() + op_count);
  if (record_undo) undo.reserve(undo.size() + op_count * 2 + entries);
  objects.reserve(objects.size() + entries);
  object_index.reserve(objects.size() + entries);
  keys.reserve(keys.size() + entries, 0);
  key_index.reserve(keys.size() + entries);
  Object& target = objects[object];
  const std::size_t size = target.entries.size() + entries;
  target.entries.reserve(size);
  if (size > kIndexThreshold) target.extra.make().index.reserve(size);
}

// Nothing pending gives nullopt. The change depends on every current head, and the undo records
// are cleared because committed ops are no longer rolled back.
std::optional<ChangeHash> DocState::commit() {
  if (pending_begin == ops.size()) return std::nullopt;
  Change c;
  c.actor = self;
  c.seq = actor_changes[self].size() + 1;
  c.start_op = ops[pending_begin].id.counter;
  c.op_begin = pending_begin;
  c.op_count = static_cast<std::uint32_t>(ops.size() - pending_begin);
  c.dep_begin = static_cast<std::uint32_t>(change_deps.size());
  c.dep_count = static_cast<std::uint32_t>(heads.size());
  change_deps.append(heads.begin(), heads.end());
  c.hash = hash_change(*this, c);
  register_change(c);
  undo.clear();
  undo.shrink_to_fit();
  return c.hash;
}

// Returns the number of pending ops dropped.
std::size_t DocState::rollback() {
  const std::size_t count = ops.size() - pending_begin;
  undo_to(0);
  // Pending predecessors start at the first pending op's pred_begin. With none pending, that op
  // does not exist, hence the guard.
  if (count != 0) preds.truncate(ops[pending_begin].pred_begin);
  ops.truncate(pending_begin);
  texts.truncate(committed_texts);
  max_op = committed_max_op;
  return count;
}

DocState::Checkpoint DocState::checkpoint() const {
  return Checkpoint{undo.size(),   changes.size(), change_deps.size(), ops.size(), preds.size(),
                    actors.size(), keys.size(),    texts.size(),       heads,      max_op};
}

// Tree records are undone first, while the ops they search for are still in the log. Only then are
// newer changes dropped from the index and the per-actor lists, and the arrays truncated.
void DocState::restore(const Checkpoint& cp) {
  undo_to(cp.undo);
  while (changes.size() > cp.changes) {
    const Change& c = changes.back();
    change_index.erase(c.hash);
    actor_changes[c.actor].pop_back();
    changes.pop_back();
  }
  change_deps.truncate(cp.change_deps);
  ops.truncate(cp.ops);
  preds.truncate(cp.preds);
  texts.truncate(cp.texts);
  committed_texts = cp.texts;
  while (keys.size() > cp.keys) pop_key();
  truncate_actors(cp.actors);
  heads = cp.heads;
  // head_slot is rebuilt from the saved heads rather than undone step by step.
  head_slot.resize(changes.size());
  std::fill(head_slot.begin(), head_slot.end(), kNotHead);
  for (std::uint32_t i = 0; i < heads.size(); ++i) head_slot[heads[i]] = i;
  max_op = committed_max_op = cp.max_op;
  pending_begin = static_cast<std::uint32_t>(ops.size());
}

}  // namespace zarn::crdt::detail
