#pragma once
// Internal state of a document: actors, the change log with its operations, and the object tree
// that those operations build. Local writes, merges and loading all go through apply_op and
// integrate_change, so a document converges however its changes arrived.

#include <cstdint>
#include <cstring>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/crdt/flat_index.h"
#include "runtime/crdt/inline_vector.h"
#include "runtime/crdt/key_table.h"
#include "runtime/crdt/packed_scalar.h"
#include "runtime/crdt/shared_log.h"
#include "runtime/crdt/value.h"

namespace zarn::crdt::detail {

// Counters stay below 2^47 so that (counter, actor index) packs into one 64-bit key.
constexpr std::uint64_t kMaxCounter = std::uint64_t{1} << 47;
constexpr std::size_t kMaxActors = std::size_t{1} << 16;

// Eight bytes: a document holds several ids per operation and per key.
struct OpId {
  std::uint64_t counter : 48 = 0;  // 0 names the root map, or the head of a list
  std::uint32_t actor : 16 = 0;    // index into DocState::actors
  friend bool operator==(OpId, OpId) = default;
};
static_assert(sizeof(OpId) == 8);
inline std::uint64_t pack(OpId id) {
  return (id.counter << 16) | id.actor;
}

enum class Action : std::uint8_t { MakeMap = 0, MakeList = 1, Put = 2, Delete = 3 };

// Forty bytes: a document holds one per write, in one array.
struct Op {
  OpId id;
  OpId obj;
  union {
    OpId elem{};        // list ops (on_list): the element inserted after (insert) or acted on
    std::uint32_t key;  // map ops: interned key
  };
  std::uint64_t value_bits = 0;  // Put only, with value_tag (see PackedScalar)
  // Into the predecessor array. Operations append their predecessors in operation order, so
  // an operation's run ends where the next one's begins (see op_preds).
  std::uint32_t pred_begin = 0;
  Action action = Action::Put;
  bool insert = false;   // creates a list element after `elem`
  bool on_list = false;  // keyed by `elem` rather than `key`
  ScalarTag value_tag = ScalarTag::Null;
  PackedScalar value() const { return {value_tag, value_bits}; }
  void set_value(PackedScalar v) {
    value_tag = v.tag;
    value_bits = v.bits;
  }
};
static_assert(sizeof(Op) == 40);

// A run of elements of a log, between two of its iterators.
template <class It>
struct Run {
  It first, last;
  It begin() const { return first; }
  It end() const { return last; }
  std::size_t size() const { return static_cast<std::size_t>(last - first); }
  bool empty() const { return first == last; }
};

// The predecessors of ops[index].
template <class Ops, class Preds>
auto op_preds(const Ops& ops, const Preds& preds, std::size_t index) {
  const std::size_t end = index + 1 < ops.size() ? ops[index + 1].pred_begin : preds.size();
  return Run<typename Preds::const_iterator>{preds.begin() + ops[index].pred_begin,
                                             preds.begin() + end};
}

struct Change {
  std::uint32_t actor = 0;
  std::uint64_t seq = 0;
  std::uint64_t start_op = 0;
  std::uint32_t op_begin = 0;
  std::uint32_t op_count = 0;
  std::uint32_t dep_begin = 0;  // into DocState::change_deps (indices of changes)
  std::uint32_t dep_count = 0;
  ChangeHash hash{};
  std::uint64_t max_op() const { return start_op + op_count - 1; }
};

// A superseded operation (an index into DocState::ops) and how many operations superseded it.
struct DeadOp {
  std::uint32_t op = 0;
  std::uint32_t succ = 0;
};

// The operations at one key or element, as indices into DocState::ops. Almost every key holds
// one live value and nothing superseded: that one sits in place. Further live values, and the
// superseded ones (kept so that reads only walk the live values, however often a key was
// overwritten), spill behind one pointer.
class Slot {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  // Ascending by operation id.
  std::span<const std::uint32_t> live() const {
    if (spill_ && !spill_->live.empty()) return spill_->live;
    return one_ != kNone ? std::span<const std::uint32_t>(&one_, 1)
                         : std::span<const std::uint32_t>();
  }
  // In the order they were superseded.
  std::span<const DeadOp> dead() const {
    return spill_ ? std::span<const DeadOp>(spill_->dead) : std::span<const DeadOp>();
  }
  std::span<DeadOp> dead() {
    return spill_ ? std::span<DeadOp>(spill_->dead) : std::span<DeadOp>();
  }

  void insert_live(std::size_t at, std::uint32_t op);
  void erase_live(std::size_t at);
  void push_dead(DeadOp d) { spill_.make().dead.push_back(d); }
  void erase_dead(std::size_t at) {
    spill_->dead.erase(spill_->dead.begin() + static_cast<std::ptrdiff_t>(at));
  }

 private:
  struct Spill {
    std::vector<std::uint32_t> live;  // once more than one value was live at a time
    std::vector<DeadOp> dead;
  };
  Box<Spill> spill_;
  std::uint32_t one_ = kNone;  // the live value, while it is the only one
};
static_assert(sizeof(Slot) == 16);

// Sixteen bytes: the key fills what would be the slot's padding.
struct MapEntry {
  [[no_unique_address]] Slot slot;
  std::uint32_t key = 0;
};
static_assert(sizeof(MapEntry) == 16);
struct Element {
  OpId id;
  Slot slot;
};

// Forty bytes; a large document holds one per cell.
struct Object {
  OpId id;
  InlineVector<MapEntry> entries;  // maps, in creation order
  // What only some objects need: the key index of a large map; a list's type and elements.
  struct Extra {
    ObjType type = ObjType::Map;
    FlatIndex index;                // key → entry
    std::vector<Element> elements;  // in list order
  };
  Box<Extra> extra;

  ObjType type() const { return extra ? extra->type : ObjType::Map; }

  const FlatIndex* index() const {
    return extra && !extra->index.empty() ? &extra->index : nullptr;
  }
  std::span<const Element> elements() const {
    return extra ? std::span<const Element>(extra->elements) : std::span<const Element>();
  }
};
static_assert(sizeof(Object) == 40);

struct HashOfChangeHash {
  std::size_t operator()(const ChangeHash& h) const {
    std::size_t v;
    std::memcpy(&v, h.data(), sizeof v);
    return v;
  }
};
inline std::uint32_t key_hash(std::string_view s) {
  const std::uint64_t h = std::hash<std::string_view>{}(s);
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}
inline std::uint32_t id_hash(OpId id) {
  return mix_hash(pack(id));
}

// What to do to take one mutation back (rollback, failed merge).
struct Undo {
  enum class Kind : std::uint8_t {
    SlotInsert,
    SuccInc,
    EntryAdd,
    ElementInsert,
    ObjectAdd,
    KeyAdd
  };
  Kind kind;
  std::uint32_t object = 0;
  std::uint32_t pos = 0;  // map entry or list element
  OpId id;
};

class DocState {
 public:
  explicit DocState(const ActorId& self);

  // Actors.
  std::vector<ActorId> actors;
  std::vector<std::uint32_t> actor_rank;                  // position in byte order
  std::vector<std::vector<std::uint32_t>> actor_changes;  // change indices, by sequence number
  std::uint32_t self = 0;
  std::optional<std::uint32_t> find_actor(const ActorId& actor) const;
  std::uint32_t add_actor(const ActorId& actor);
  void add_actors(std::span<const ActorId> more);
  void truncate_actors(std::size_t count);
  bool less(OpId a, OpId b) const {
    return a.counter != b.counter ? a.counter < b.counter
                                  : actor_rank[a.actor] < actor_rank[b.actor];
  }

  // The change log, in causal order. The log arrays are shared with forks and snapshots.
  SharedLog<Change> changes;
  SharedLog<std::uint32_t> change_deps;
  std::unordered_map<ChangeHash, std::uint32_t, HashOfChangeHash> change_index;
  std::vector<std::uint32_t> heads;      // change indices
  std::vector<std::uint32_t> head_slot;  // per change: its position in heads, or kNotHead
  static constexpr std::uint32_t kNotHead = UINT32_MAX;
  void register_change(const Change& c);
  std::vector<ChangeHash> head_hashes() const;

  // Operations of all changes, then the pending local ones.
  SharedLog<Op> ops;
  SharedLog<OpId> preds;
  TextArena texts;  // the text values of ops
  std::uint32_t pending_begin = 0;
  std::size_t committed_texts = 0;
  std::uint64_t max_op = 0;
  std::uint64_t committed_max_op = 0;

  // Interned map keys.
  KeyTable keys;
  FlatIndex key_index;
  std::optional<std::uint32_t> find_key(std::string_view key) const;
  std::uint32_t intern_key(std::string_view key);

  // Objects; index 0 is the root map.
  std::vector<Object> objects;
  FlatIndex object_index;
  std::optional<std::uint32_t> find_object(OpId id) const;

  std::vector<Undo> undo;
  bool record_undo = true;

  // Bounds the list and history scans of untrusted input (loading); merges of documents are
  // unbounded.
  std::uint64_t work = 0;
  std::uint64_t work_limit = UINT64_MAX;

  // Public ids.
  ObjId public_id(OpId id) const;
  std::optional<OpId> internal_id(const ObjId& id) const;

  // Reading.
  const MapEntry* find_entry(const Object& obj, std::uint32_t key) const;
  MapEntry* find_entry(Object& obj, std::uint32_t key);
  Value value_of(std::uint32_t op) const;
  Scalar scalar_of(const Op& op) const { return unpack_scalar(op.value(), texts); }
  auto preds_of(std::size_t index) const { return op_preds(ops, preds, index); }

  // Applies ops[index]; on failure nothing of it was applied.
  std::expected<void, std::string> apply_op(std::uint32_t index);
  // The same for a local operation (its id is newer than every other, so it makes no object
  // that exists) whose target the caller has found already at `object`.
  std::expected<void, std::string> apply_local_op(std::uint32_t index, std::uint32_t object);

  // Validates and applies a change whose ops and deps are already appended; computes its hash
  // unless `known` is given. On failure the caller restores the state (see Checkpoint).
  std::expected<void, std::string> integrate_change(Change change,
                                                    const ChangeHash* known = nullptr);

  // Local writes.
  std::uint32_t new_local_op(OpId obj, Action action);
  // Room for `entries` more entries of the map at `object`, as many new objects and keys, and
  // `ops` more operations, so that a large batch of writes grows nothing as it goes.
  void reserve_local(std::uint32_t object, std::size_t entries, std::size_t ops);
  std::optional<ChangeHash> commit();
  std::size_t rollback();

  // Snapshot of sizes, to take back a failed merge.
  struct Checkpoint {
    std::size_t undo, changes, change_deps, ops, preds, actors, keys, texts;
    std::vector<std::uint32_t> heads;
    std::uint64_t max_op;
  };
  Checkpoint checkpoint() const;
  void restore(const Checkpoint& cp);

 private:
  std::uint32_t add_entry(std::uint32_t object, std::uint32_t key);
  std::expected<void, std::string> apply_to(std::uint32_t index, std::uint32_t object);
  void insert_live(Slot& slot, std::uint32_t op);
  std::expected<void, std::string> check_preds(const Slot& slot, std::uint32_t index);
  void supersede(std::uint32_t object, std::uint32_t pos, Slot& slot, OpId pred);
  void undo_to(std::size_t mark);
  void pop_key();
};

// The committed log of a document as it was when taken: what saving and merging read. Shares
// the document's storage, and is only read once made, so it may be read on another thread
// while the document goes on.
struct LogSnapshot {
  explicit LogSnapshot(DocState& doc);  // `doc` has no pending operation
  std::vector<ActorId> actors;
  SharedLogView<Change> changes;
  SharedLogView<std::uint32_t> change_deps;
  SharedLogView<Op> ops;
  SharedLogView<OpId> preds;
  TextArenaView texts;
  KeyTableView keys;
  std::vector<std::uint32_t> heads;
  auto preds_of(std::size_t index) const { return op_preds(ops, preds, index); }
  std::vector<ChangeHash> head_hashes() const;
};

// Canonical bytes of a change, hashed with SHA-256 (change_hash.cpp).
ChangeHash hash_change(const DocState& doc, const Change& change);

// Random bytes for a new actor (actor_id.cpp).
ActorId random_actor();

}  // namespace zarn::crdt::detail
