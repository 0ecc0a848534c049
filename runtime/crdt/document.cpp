/*
 * Implements the public Document and Snapshot API over a DocState owned through `state_`. Reads
 * resolve a public ObjId to an index in `objects` and check its type, then look at the live
 * operations of a map entry or list element; the last live one is the current value. Writes go
 * through put_op or insert_op, which resolve the target and pick the live ops being superseded;
 * local_op then appends a pending op, records those as its predecessors, fills it and applies it
 * at once. Save, snapshot and fork commit pending operations first, so only committed changes are
 * stored or copied. The table walks (for_each_record, for_each_map_field) first guess where a
 * nested map sits in `objects` and only then ask find_object.
 */
#include "runtime/crdt/document.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include <fmt/core.h>
#include <fmt/format.h>

#include "runtime/crdt/doc_state.h"
#include "runtime/crdt/merge.h"
#include "runtime/crdt/save_form.h"

namespace zarn::crdt {

using detail::Action;
using detail::DocState;
using detail::Object;
using detail::OpId;

namespace {

// Builds the failing side of any std::expected<..., Error>; it converts to whatever expected type
// the caller returns.
std::unexpected<Error> error(std::string message) {
  return std::unexpected(Error{std::move(message)});
}

// Only two types are told apart: anything that is not Map prints as "list".
const char* type_name(ObjType t) {
  return t == ObjType::Map ? "map" : "list";
}

// The object behind a public id, when it exists and has the expected type.
std::expected<std::uint32_t, Error> resolve(const DocState& doc, const ObjId& id, ObjType type) {
  // An id with no internal mapping and one with no object both give the same "unknown object"
  // error.
  auto internal = doc.internal_id(id);
  auto index = internal ? doc.find_object(*internal) : std::nullopt;
  if (!index) return error(fmt::format("unknown object {}", id.text()));
  if (doc.objects[*index].type() != type) {
    return error(fmt::format("object {} is not a {}", id.text(), type_name(type)));
  }
  return *index;
}

// Drops the error text, so read methods treat an unknown object and a wrong-typed one alike, as
// empty.
const Object* lookup(const DocState& doc, const ObjId& id, ObjType type) {
  auto index = resolve(doc, id, type);
  return index ? &doc.objects[*index] : nullptr;
}

// The live operations at a key; empty when it holds no value.
std::span<const std::uint32_t> live_at(const DocState& doc, const ObjId& map,
                                       std::string_view key) {
  // Uses find_key rather than intern_key, so a read of a key never written adds nothing to the key
  // table.
  const Object* obj = lookup(doc, map, ObjType::Map);
  if (obj == nullptr) return {};
  auto k = doc.find_key(key);
  if (!k) return {};
  const detail::MapEntry* entry = doc.find_entry(*obj, *k);
  if (entry == nullptr) return {};
  return entry->slot.live();
}

// Position in `elements` of the index-th element that still has a value.
std::optional<std::size_t> element_position(const Object& list, std::size_t index) {
  // Elements with no live op are tombstones and are skipped, so `index` counts visible elements
  // only. For live, dead, live and index 1: i=0 takes index from 1 to 0, i=1 is skipped, and i=2
  // matches, giving 2.
  const auto elements = list.elements();
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (elements[i].slot.live().empty()) continue;
    if (index-- == 0) return i;
  }
  return std::nullopt;
}

// Asks for the cache lines of an object ahead of its use (the first few, for a large one).
void prefetch_bytes(const void* begin, std::size_t size) {
  // Returns early on size 0, because the last-byte prefetch below would point before `begin`.
  if (size == 0) return;
  const auto* bytes = static_cast<const char*>(begin);
  // Caps the span at 512 bytes (8 steps of 64). The extra prefetch of the last byte reaches a line
  // the stride can miss: for size 100 it touches offsets 0, 64 and 99.
  size = std::min<std::size_t>(size, 512);
  for (std::size_t at = 0; at < size; at += 64) __builtin_prefetch(bytes + at);
  __builtin_prefetch(bytes + size - 1);
}

// A local write whose target the caller already resolved is expected to apply; if it does not, the
// message goes to stderr and the process aborts instead of returning an error.
void fatal_if_failed(const std::expected<void, std::string>& applied) {
  if (!applied) {
    fmt::print(stderr, "expected a checked local write to apply: {}\n", applied.error());
    std::abort();
  }
}

// Appends and applies a local op whose target was checked by the caller.
std::uint32_t local_op(DocState& doc, const Object& target, Action action,
                       std::span<const std::uint32_t> supersedes, auto&& fill) {
  // `target` must be an element of doc.objects, since its index comes from the pointer difference.
  // Both values are read before the state changes, and only they are used afterwards.
  const OpId obj = target.id;
  const auto object = static_cast<std::uint32_t>(&target - doc.objects.data());
  const std::uint32_t index = doc.new_local_op(obj, action);
  // The ids of the superseded ops are pushed to doc.preds right after the op is created. An empty
  // span, as for an insert or a new key, pushes nothing.
  for (const std::uint32_t s : supersedes) doc.preds.push_back(doc.ops[s].id);
  // `fill` sets the action-specific fields (key, element, value) on the new op before it is
  // applied.
  fill(doc.ops.mut(index));
  fatal_if_failed(doc.apply_local_op(index, object));
  // The index in doc.ops; put_object and insert_object turn that op's id into the new object's
  // public id.
  return index;
}

}  // namespace

Document::Document() : Document(detail::random_actor()) {}
Document::Document(const ActorId& actor) : state_(std::make_unique<DocState>(actor)) {}
// Used by load and fork to wrap a state that is already built.
Document::Document(std::unique_ptr<DocState> state) : state_(std::move(state)) {}
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

std::expected<Document, Error> Document::load(std::span<const std::uint8_t> bytes,
                                              std::size_t max_bytes) {
  // A decode failure passes its message on as an Error; nothing is built from partial input.
  auto state = detail::decode_document(bytes, max_bytes);
  if (!state) return error(std::move(state.error()));
  return Document(std::move(*state));
}

namespace {

// Shared by Document::save(max_bytes) and Snapshot::save(max_bytes), so both refuse the same
// sizes. The whole body is encoded before the first check. TooLarge carries the body size if the
// body is over the limit, otherwise the sealed size.
template <class Log>
std::expected<std::vector<std::uint8_t>, Document::TooLarge> save_log(const Log& log,
                                                                      std::size_t max_bytes) {
  const std::vector<std::uint8_t> body = detail::encode_body(log);
  if (!detail::body_within_limit(body.size(), max_bytes)) {
    return std::unexpected(Document::TooLarge{body.size()});
  }
  std::vector<std::uint8_t> sealed = detail::seal_body(body);
  if (!detail::form_within_limit(sealed.size(), max_bytes)) {
    return std::unexpected(Document::TooLarge{sealed.size()});
  }
  return sealed;
}

}  // namespace

// The commit puts pending operations into the saved history; this overload applies no size limit.
std::vector<std::uint8_t> Document::save() {
  state_->commit();
  return detail::seal_body(detail::encode_body(*state_));
}

std::expected<std::vector<std::uint8_t>, Document::TooLarge> Document::save(std::size_t max_bytes) {
  state_->commit();
  return save_log(*state_, max_bytes);
}

Snapshot Document::snapshot() {
  state_->commit();
  // Wraps the committed state in a shared, const LogSnapshot; later writes to the document do not
  // change it.
  return Snapshot(std::make_shared<const detail::LogSnapshot>(*state_));
}

std::vector<ChangeHash> Snapshot::heads() const {
  return state_->head_hashes();
}
std::size_t Snapshot::change_count() const {
  return state_->changes.size();
}
std::vector<std::uint8_t> Snapshot::save() const {
  return detail::seal_body(detail::encode_body(*state_));
}
std::expected<std::vector<std::uint8_t>, Document::TooLarge> Snapshot::save(
    std::size_t max_bytes) const {
  return save_log(*state_, max_bytes);
}

Document Document::fork() {
  return fork(detail::random_actor());
}

Document Document::fork(const ActorId& actor) {
  // Commits first, so the copy gets the pending operations as a committed change and this document
  // is left with none.
  state_->commit();
  auto copy = std::make_unique<DocState>(*state_);
  // If the actor already appears in the history, its existing index is reused instead of being
  // added a second time.
  auto existing = copy->find_actor(actor);
  copy->self = existing ? *existing : copy->add_actor(actor);
  return Document(std::move(copy));
}

std::expected<void, Error> Document::merge(const Document& other) {
  // Merging a document into itself succeeds at once with no work. The Snapshot overload has no
  // such check.
  if (&other == this) return {};
  auto merged = detail::merge_into(*state_, *other.state_);
  if (!merged) return error(std::move(merged.error()));
  return {};
}

std::expected<void, Error> Document::merge(const Snapshot& other) {
  auto merged = detail::merge_into(*state_, *other.state_);
  if (!merged) return error(std::move(merged.error()));
  return {};
}

bool Document::take_history(Document&& other) {
  // Refuses self-transfer, or any history here (committed or pending), before `other` is touched.
  if (&other == this || !state_->changes.empty() || pending_operations() != 0) return false;
  // A merge takes committed changes only.
  other.state_->rollback();
  const ActorId mine = actor();
  // The empty replacement is allocated before the swap, so a failed allocation leaves `other`
  // untouched; after the swap `other` holds a fresh, empty state.
  auto taken = std::make_unique<DocState>(detail::random_actor());
  std::swap(taken, other.state_);
  try {
    auto existing = taken->find_actor(mine);
    taken->self = existing ? *existing : taken->add_actor(mine);
  } catch (...) {
    // Out of memory: `other` keeps its history.
    std::swap(taken, other.state_);
    throw;
  }
  // The old, empty state of this document is destroyed here.
  state_ = std::move(taken);
  return true;
}

std::vector<ChangeHash> Document::heads() const {
  return state_->head_hashes();
}
const ActorId& Document::actor() const {
  return state_->actors[state_->self];
}
std::optional<ChangeHash> Document::commit() {
  return state_->commit();
}
std::size_t Document::rollback() {
  return state_->rollback();
}
std::size_t Document::pending_operations() const {
  // Pending operations are the tail of `ops` from `pending_begin` on; commit and rollback empty
  // it.
  return state_->ops.size() - state_->pending_begin;
}

// Resolves like `resolve` but checks no type and gives no error text.
std::optional<ObjType> Document::object_type(const ObjId& obj) const {
  auto internal = state_->internal_id(obj);
  auto index = internal ? state_->find_object(*internal) : std::nullopt;
  if (!index) return std::nullopt;
  return state_->objects[*index].type();
}

std::optional<Value> Document::get(const ObjId& map, std::string_view key) const {
  const auto live = live_at(*state_, map, key);
  if (live.empty()) return std::nullopt;
  return state_->value_of(live.back());
}

std::vector<Value> Document::get_all(const ObjId& map, std::string_view key) const {
  std::vector<Value> out;
  const auto live = live_at(*state_, map, key);
  // An unknown object, a missing key or a deleted one all give an empty vector.
  out.reserve(live.size());
  for (const std::uint32_t s : live) out.push_back(state_->value_of(s));
  return out;
}

std::vector<std::string> Document::keys(const ObjId& map) const {
  std::vector<std::string> out;
  const Object* obj = lookup(*state_, map, ObjType::Map);
  if (obj == nullptr) return out;
  // `entries` also keeps deleted keys, so each is checked for a live value. The result is then
  // sorted, because entry order is not key order.
  for (const detail::MapEntry& e : obj->entries) {
    if (!e.slot.live().empty()) out.emplace_back(state_->keys[e.key]);
  }
  std::sort(out.begin(), out.end());
  return out;
}

void Document::for_each_entry(
    const ObjId& map, const std::function<void(std::string_view, const Value&)>& visit) const {
  const Object* obj = lookup(*state_, map, ObjType::Map);
  if (obj == nullptr) return;
  for (const detail::MapEntry& e : obj->entries) {
    if (!e.slot.live().empty()) visit(state_->keys[e.key], state_->value_of(e.slot.live().back()));
  }
}

void Document::for_each_record(
    const ObjId& map, std::span<const std::string_view> fields,
    const std::function<void(std::string_view, std::span<const std::optional<Value>>)>& visit)
    const {
  const DocState& doc = *state_;
  const Object* obj = lookup(doc, map, ObjType::Map);
  if (obj == nullptr) return;
  // A field name that was never written is in no record.
  std::vector<std::optional<std::uint32_t>> field_keys;
  field_keys.reserve(fields.size());
  // find_key gives nothing for a name never written; nothing never equals a field's key, so that
  // slot stays empty in every record.
  for (const std::string_view field : fields) field_keys.push_back(doc.find_key(field));
  // One buffer reused across records; the span passed to `visit` is only valid during that call,
  // since the next record resets it.
  std::vector<std::optional<Value>> values(fields.size());

  // Each stage starts the memory reads of a whole batch before the next one needs them, so the
  // records' cache misses overlap instead of following one another.
  constexpr std::size_t kBatch = 16;
  std::array<const detail::MapEntry*, kBatch> entries{};
  std::array<const Object*, kBatch> records{};
  // Records are mostly made in the order of their entries, so the next one is first looked for
  // one step on from the last, as far as the last step went, before asking the index.
  std::size_t last = 0;
  std::size_t step = 1;
  // Guesses `last + step` before the index. For records at 10, 12 and 14: the first guess (1)
  // misses and the lookup finds 10 (step 10); the next guess (20) misses and finds 12 (step 2);
  // the third guess, 14, hits. A lookup at or before `last` sets the step back to 1.
  const auto find_record = [&](detail::OpId id) -> std::optional<std::size_t> {
    const std::size_t guess = last + step;
    if (guess < doc.objects.size() && doc.objects[guess].id == id) {
      last = guess;
      return guess;
    }
    const auto found = doc.find_object(id);
    if (!found) return std::nullopt;
    step = *found > last ? *found - last : 1;
    last = *found;
    return *found;
  };
  // Each batch runs in stages: resolve records (reading ops), prefetch the next batch's ops,
  // prefetch each record's entries, prefetch their value ops, then read the values and call
  // `visit`.
  for (std::size_t begin = 0; begin < obj->entries.size(); begin += kBatch) {
    const std::size_t end = std::min(obj->entries.size(), begin + kBatch);
    std::size_t count = 0;
    for (std::size_t i = begin; i < end; ++i) {
      const detail::MapEntry& e = obj->entries[i];
      if (e.slot.live().empty()) continue;
      const detail::Op& op = doc.ops[e.slot.live().back()];
      // Only a key whose current value was made by MakeMap is a record. A key holding a scalar or
      // a list is skipped, even when an older concurrent value is a map.
      if (op.action != Action::MakeMap) continue;
      // A nested object is found by the id of the op that made it.
      const auto record = find_record(op.id);
      if (!record) continue;
      entries[count] = &e;
      records[count] = &doc.objects[*record];
      ++count;
    }
    // The next batch's operations, which the next first stage reads.
    for (std::size_t i = end; i < std::min(obj->entries.size(), end + kBatch); ++i) {
      const detail::MapEntry& e = obj->entries[i];
      if (!e.slot.live().empty())
        prefetch_bytes(&doc.ops[e.slot.live().back()], sizeof(detail::Op));
    }
    for (std::size_t r = 0; r < count; ++r) {
      const auto& fields_of = records[r]->entries;
      prefetch_bytes(fields_of.data(), fields_of.size() * sizeof(detail::MapEntry));
    }
    for (std::size_t r = 0; r < count; ++r) {
      for (const detail::MapEntry& field : records[r]->entries) {
        if (!field.slot.live().empty()) {
          prefetch_bytes(&doc.ops[field.slot.live().back()], sizeof(detail::Op));
        }
      }
    }
    for (std::size_t r = 0; r < count; ++r) {
      for (auto& value : values) value.reset();
      for (const detail::MapEntry& field : records[r]->entries) {
        if (field.slot.live().empty()) continue;
        for (std::size_t f = 0; f < field_keys.size(); ++f) {
          // Every position naming this key is filled, so a name listed twice in `fields` gets the
          // value twice. Cost per record is its entries times the field count.
          if (field_keys[f] == field.key) values[f] = doc.value_of(field.slot.live().back());
        }
      }
      visit(doc.keys[entries[r]->key], values);
    }
  }
}

std::size_t Document::length(const ObjId& list) const {
  const Object* obj = lookup(*state_, list, ObjType::List);
  if (obj == nullptr) return 0;
  const auto elements = obj->elements();
  // Counts visible elements by a walk over all elements, tombstones included.
  return static_cast<std::size_t>(std::count_if(
      elements.begin(), elements.end(), [](const auto& e) { return !e.slot.live().empty(); }));
}

std::optional<Value> Document::get(const ObjId& list, std::size_t index) const {
  const Object* obj = lookup(*state_, list, ObjType::List);
  if (obj == nullptr) return std::nullopt;
  auto pos = element_position(*obj, index);
  if (!pos) return std::nullopt;
  // `pos` only points at an element with a live op, so back() is never taken on an empty span.
  return state_->value_of(obj->elements()[*pos].slot.live().back());
}

namespace {

// Returns the new op's index, or UINT32_MAX when a delete finds nothing to delete. `value` is null
// for deletes and for object creation.
std::expected<std::uint32_t, Error> put_op(DocState& doc, const ObjId& map, std::string_view key,
                                           Action action, Scalar* value) {
  auto index = resolve(doc, map, ObjType::Map);
  if (!index) return std::unexpected(index.error());
  if (action == Action::Delete) {
    // Deleting what is not there writes nothing (and interns no key).
    auto known = doc.find_key(key);
    const detail::MapEntry* entry = known ? doc.find_entry(doc.objects[*index], *known) : nullptr;
    if (entry == nullptr || entry->slot.live().empty()) return UINT32_MAX;
  }
  // A put interns the key, so a new key enters the key table even if later superseded.
  const std::uint32_t k = doc.intern_key(key);
  const detail::MapEntry* entry = doc.find_entry(doc.objects[*index], k);
  // All live values at the key are superseded, so concurrent values seen here collapse into the
  // one written.
  const auto live = entry != nullptr ? entry->slot.live() : std::span<const std::uint32_t>();
  return local_op(doc, doc.objects[*index], action, live, [&](detail::Op& op) {
    op.key = k;
    if (value != nullptr) op.set_value(pack_scalar(*value, doc.texts));
  });
}

Action make_action(ObjType type) {
  return type == ObjType::Map ? Action::MakeMap : Action::MakeList;
}

std::expected<std::uint32_t, Error> insert_op(DocState& doc, const ObjId& list, std::size_t index,
                                              Action action, Scalar* value) {
  auto obj = resolve(doc, list, ObjType::List);
  if (!obj) return std::unexpected(obj.error());
  const Object& target = doc.objects[*obj];
  // A default OpId puts the element at the head. Otherwise it goes after the visible element at
  // index-1: with 3 visible elements, index 3 inserts after the last, while index 4 fails.
  OpId after{};
  if (index > 0) {
    auto pos = element_position(target, index - 1);
    if (!pos) return error(fmt::format("index {} is past the end of list {}", index, list.text()));
    after = target.elements()[*pos].id;
  }
  // An insertion supersedes nothing; concurrent insertions are ordered by the list itself.
  return local_op(doc, target, action, {}, [&](detail::Op& op) {
    op.on_list = true;
    op.insert = true;
    op.elem = after;
    if (value != nullptr) op.set_value(pack_scalar(*value, doc.texts));
  });
}

}  // namespace

std::expected<void, Error> Document::put(const ObjId& map, std::string_view key, Scalar value) {
  auto op = put_op(*state_, map, key, Action::Put, &value);
  if (!op) return std::unexpected(op.error());
  return {};
}

std::expected<ObjId, Error> Document::put_object(const ObjId& map, std::string_view key,
                                                 ObjType type) {
  auto op = put_op(*state_, map, key, make_action(type), nullptr);
  if (!op) return std::unexpected(op.error());
  // The new object's public id comes from the id of the op that made it.
  return state_->public_id(state_->ops[*op].id);
}

std::expected<void, Error> Document::delete_key(const ObjId& map, std::string_view key) {
  auto op = put_op(*state_, map, key, Action::Delete, nullptr);
  if (!op) return std::unexpected(op.error());
  return {};
}

std::expected<void, Error> Document::put_maps(const ObjId& map, std::span<const NewMapPut> entries,
                                              std::span<FieldPut> fields) {
  auto index = resolve(*state_, map, ObjType::Map);
  if (!index) return std::unexpected(index.error());
  std::size_t total = 0;
  for (const NewMapPut& entry : entries) total += entry.field_count;
  // Checked before any write, so a count mismatch leaves the document unchanged.
  if (total != fields.size()) {
    return error(fmt::format("{} fields given for {} fields of new maps", fields.size(), total));
  }
  DocState& doc = *state_;
  // Sizes storage once for one MakeMap per entry plus one Put per field.
  doc.reserve_local(*index, entries.size(), entries.size() + fields.size());
  // Field names repeat from entry to entry ("raw", "fmt"): each is interned once.
  std::vector<std::pair<std::string_view, std::uint32_t>> field_keys;
  // A linear scan over the names seen so far, which stays cheap for the few distinct field names a
  // table has. The cached views point into the caller's `fields`.
  const auto field_key = [&](std::string_view key) {
    for (const auto& [name, k] : field_keys) {
      if (name == key) return k;
    }
    const std::uint32_t k = doc.intern_key(key);
    field_keys.emplace_back(key, k);
    return k;
  };
  std::size_t next = 0;
  for (const NewMapPut& entry : entries) {
    const std::uint32_t k = doc.intern_key(entry.key);
    const detail::MapEntry* existing = doc.find_entry(doc.objects[*index], k);
    // Supersedes whatever the key held, as put_object does.
    local_op(doc, doc.objects[*index], Action::MakeMap,
             existing != nullptr ? existing->slot.live() : std::span<const std::uint32_t>(),
             [&](detail::Op& op) { op.key = k; });
    // The new map is the object just added; its fields are counted.
    const auto child = static_cast<std::uint32_t>(doc.objects.size() - 1);
    doc.objects[child].entries.reserve(entry.field_count);
    for (std::uint32_t f = 0; f < entry.field_count; ++f) {
      // `next` walks `fields` in order; the total check above keeps it in range.
      FieldPut& field = fields[next++];
      const std::uint32_t fk = field_key(field.key);
      // A field name repeated within one entry supersedes its earlier value, as separate puts
      // would.
      const detail::MapEntry* held = doc.find_entry(doc.objects[child], fk);
      local_op(doc, doc.objects[child], Action::Put,
               held != nullptr ? held->slot.live() : std::span<const std::uint32_t>(),
               [&](detail::Op& op) {
                 op.key = fk;
                 op.set_value(pack_scalar(field.value, doc.texts));
               });
    }
  }
  return {};
}

std::size_t Document::map_key_bound(const ObjId& map) const {
  const Object* obj = lookup(*state_, map, ObjType::Map);
  // `entries` includes deleted keys, so this is an upper bound, not the live count.
  return obj == nullptr ? 0 : obj->entries.size();
}

void Document::for_each_map_field(
    const ObjId& map, const std::function<bool(std::string_view)>& enter,
    const std::function<void(std::string_view, const Scalar&)>& visit) const {
  const DocState& doc = *state_;
  const Object* obj = lookup(doc, map, ObjType::Map);
  if (obj == nullptr) return;
  // Maps made one after another, as a batch makes them, sit side by side: the one after the
  // last is tried before the index.
  std::uint32_t last = 0;
  for (const detail::MapEntry& e : obj->entries) {
    // `enter` is asked for every live key before the value's type is known, so it also sees keys
    // holding scalars or lists.
    if (e.slot.live().empty() || !enter(doc.keys[e.key])) continue;
    const detail::Op& op = doc.ops[e.slot.live().back()];
    if (op.action != Action::MakeMap) continue;
    std::optional<std::uint32_t> nested;
    // Tries the slot right after the last map found, matching the layout put_maps produces, before
    // the lookup.
    if (last + 1 < doc.objects.size() && doc.objects[last + 1].id == op.id) {
      nested = last + 1;
    } else {
      nested = doc.find_object(op.id);
    }
    if (!nested) continue;
    last = *nested;
    for (const detail::MapEntry& field : doc.objects[*nested].entries) {
      if (field.slot.live().empty()) continue;
      const detail::Op& value = doc.ops[field.slot.live().back()];
      // Only fields whose current op is a Put are passed on; nested objects inside the record are
      // skipped.
      if (value.action == Action::Put) visit(doc.keys[field.key], doc.scalar_of(value));
    }
  }
}

std::expected<void, Error> Document::insert(const ObjId& list, std::size_t index, Scalar value) {
  auto op = insert_op(*state_, list, index, Action::Put, &value);
  if (!op) return std::unexpected(op.error());
  return {};
}

std::expected<ObjId, Error> Document::insert_object(const ObjId& list, std::size_t index,
                                                    ObjType type) {
  auto op = insert_op(*state_, list, index, make_action(type), nullptr);
  if (!op) return std::unexpected(op.error());
  return state_->public_id(state_->ops[*op].id);
}

std::expected<void, Error> Document::delete_index(const ObjId& list, std::size_t index) {
  auto obj = resolve(*state_, list, ObjType::List);
  if (!obj) return std::unexpected(obj.error());
  const Object& target = state_->objects[*obj];
  auto pos = element_position(target, index);
  if (!pos) return error(fmt::format("index {} is past the end of list {}", index, list.text()));
  const detail::Element& el = target.elements()[*pos];
  const OpId elem = el.id;
  // The delete supersedes the element's live ops; the element stays in place as a tombstone, so
  // later indexes skip it.
  local_op(*state_, target, Action::Delete, el.slot.live(), [&](detail::Op& op) {
    op.on_list = true;
    op.elem = elem;
  });
  return {};
}

}  // namespace zarn::crdt
