#pragma once
// A mergeable document: nested maps and lists of scalars, grouped into hashed changes that can be
// forked, merged in any order, saved and loaded.
//
// Conflicts: a map key is a multi-value register. A put or delete supersedes only the values its
// author had seen; concurrent puts all survive (get_all, ordered by operation id), and get answers
// the one with the greatest (counter, actor) id. Lists keep concurrent insertions in a
// deterministic order; deleted elements stay as tombstones. Objects that become unreachable keep
// their history. Documents that hold the same changes read the same, whatever the arrival order.
//
// Every read is const and creates nothing. Writes apply at once and are visible to reads; they
// become a change (with a hash, and part of the heads) on commit.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/crdt/value.h"

namespace zarn::crdt {

namespace detail {
class DocState;
struct LogSnapshot;
}  // namespace detail

class Snapshot;

class Document {
 public:
  // An empty document with a random actor, or with a given one (for reproducible tests; two
  // documents must never write under the same actor).
  Document();
  explicit Document(const ActorId& actor);
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;
  ~Document();

  // Rebuilds a saved document (with a new random actor). The bytes are untrusted: anything
  // malformed gives an error, never a crash. Bytes longer than `max_bytes`, or a body that
  // claims more than `max_bytes` decompressed, are refused before anything is allocated for
  // the body; the body is decompressed in steps, so it takes only the memory it really fills.
  static constexpr std::size_t kDefaultMaxBodyBytes = std::size_t{256} << 20;
  static std::expected<Document, Error> load(std::span<const std::uint8_t> bytes,
                                             std::size_t max_bytes = kDefaultMaxBodyBytes);
  // The whole history in the compact byte form (commits pending operations first).
  std::vector<std::uint8_t> save();
  // The same, refused exactly when load(bytes, max_bytes) would refuse it for its size: the
  // error is the size over the limit (of the body, else of the form), and nothing is returned.
  struct TooLarge {
    std::uint64_t bytes = 0;
  };
  std::expected<std::vector<std::uint8_t>, TooLarge> save(std::size_t max_bytes);

  // A private copy with the same history and a new random actor, or the given one, which must not
  // have written to this history (commits pending operations first).
  Document fork();
  Document fork(const ActorId& actor);

  // Applies the other document's committed changes that this one lacks, in causal order, without
  // creating a change of its own. Commits pending operations of this document first. On failure
  // this document is left as it was.
  std::expected<void, Error> merge(const Document& other);
  // The same for the changes of a snapshot (of this document or another).
  std::expected<void, Error> merge(const Snapshot& other);

  // The committed history as it is now, sharing this document's storage (commits pending
  // operations first). Costs the number of storage chunks, not the changes.
  Snapshot snapshot();

  // Takes over the whole history of `other` when this document has none (no committed change,
  // no pending operation): what merging it in would build, without copying it. This document
  // then goes on writing under its own actor; `other` is left empty. Answers false, changing
  // nothing, when this document has a history. Pending operations of `other` are dropped, as a
  // merge would not take them.
  bool take_history(Document&& other);

  // Sorted hashes of the committed changes that no other change depends on; empty for a document
  // without changes.
  std::vector<ChangeHash> heads() const;
  const ActorId& actor() const;

  // Groups the pending operations into one change; nothing when there are none.
  std::optional<ChangeHash> commit();
  // Undoes the pending operations; answers how many there were.
  std::size_t rollback();
  std::size_t pending_operations() const;

  // Reads. An unknown object, a missing key or an index past the end reads as nothing.
  std::optional<ObjType> object_type(const ObjId& obj) const;
  // The current value: the greatest operation id among the concurrent ones.
  std::optional<Value> get(const ObjId& map, std::string_view key) const;
  // Every concurrent value, ascending by operation id (so the current one is last).
  std::vector<Value> get_all(const ObjId& map, std::string_view key) const;
  // Keys that hold a value, ascending in byte order.
  std::vector<std::string> keys(const ObjId& map) const;
  // Calls visit(key, current value) for every key that holds a value, in no set order: a whole
  // map read without a lookup per key.
  void for_each_entry(const ObjId& map,
                      const std::function<void(std::string_view, const Value&)>& visit) const;
  // For a map whose values are maps (a table of records): calls visit(key, values) for every key
  // whose current value is a map, with the current value of each named field of that map, in the
  // order of `fields` (nothing where a field holds no value). In no set order; the records are
  // fetched a few at a time, so a large table costs a walk rather than a lookup per record.
  // `visit` must not write to this document.
  void for_each_record(
      const ObjId& map, std::span<const std::string_view> fields,
      const std::function<void(std::string_view, std::span<const std::optional<Value>>)>& visit)
      const;
  std::size_t length(const ObjId& list) const;
  std::optional<Value> get(const ObjId& list, std::size_t index) const;

  // History. What the changes made since the state at `heads` (and the pending operations)
  // wrote: each operation's object, with the map key it wrote (empty on a list), possibly
  // repeated. Nothing when a hash of `heads` is not in this history. Costs what those changes
  // hold, plus the walk back to where they branched off.
  struct Written {
    ObjId object;
    std::string key;
  };
  std::optional<std::vector<Written>> written_since(std::span<const ChangeHash> heads) const;
  // The map and key under which an object was made; nothing for the root, an element of a
  // list or an unknown object.
  std::optional<Written> made_at(const ObjId& object) const;

  // Map writes. Errors: unknown object, or not a map.
  std::expected<void, Error> put(const ObjId& map, std::string_view key, Scalar value);
  std::expected<ObjId, Error> put_object(const ObjId& map, std::string_view key, ObjType type);
  // Deleting a key without a value does nothing.
  std::expected<void, Error> delete_key(const ObjId& map, std::string_view key);

  // Many new maps at once: under each entry's key of `map`, a new map holding the entry's next
  // `field_count` fields of `fields` (their values are moved out). The same operations, in the
  // same order, as put_object and then a put per field, entry after entry; the lookups are shared
  // and the storage is sized once, for writers of tens of thousands of entries. Errors: unknown
  // object, not a map, or field counts that do not add up to the fields given (nothing written).
  struct FieldPut {
    std::string_view key;
    Scalar value;
  };
  struct NewMapPut {
    std::string_view key;
    std::uint32_t field_count = 0;
  };
  std::expected<void, Error> put_maps(const ObjId& map, std::span<const NewMapPut> entries,
                                      std::span<FieldPut> fields);
  // The read that matches: calls enter(key) for every key of `map` that holds a value, in no set
  // order, and when it answers true and the value is a map, visit(field, value) for each field of
  // that map that holds a scalar. A map of small maps read without resolving each one by its id.
  void for_each_map_field(const ObjId& map, const std::function<bool(std::string_view)>& enter,
                          const std::function<void(std::string_view, const Scalar&)>& visit) const;
  // How many keys `map` has ever held, deleted ones included: at least as many as it holds now,
  // so a reader can size its storage once. 0 for an unknown object or one that is not a map.
  std::size_t map_key_bound(const ObjId& map) const;

  // List writes. Errors: unknown object, not a list, or an index past the end (insert accepts
  // index == length).
  std::expected<void, Error> insert(const ObjId& list, std::size_t index, Scalar value);
  std::expected<ObjId, Error> insert_object(const ObjId& list, std::size_t index, ObjType type);
  std::expected<void, Error> delete_index(const ObjId& list, std::size_t index);

 private:
  explicit Document(std::unique_ptr<detail::DocState> state);
  std::unique_ptr<detail::DocState> state_;
};

// The committed history of a document as it was when taken, sharing the document's storage:
// what saving it or merging it needs, without the document's object tree. Only read once made,
// so a copy may be saved on another thread while the document goes on being written, merged or
// destroyed. Copies share the same state.
class Snapshot {
 public:
  // As Document::heads, save and save(max_bytes) would answer for the document when taken:
  // the saved bytes are the same.
  std::vector<ChangeHash> heads() const;
  std::vector<std::uint8_t> save() const;
  std::expected<std::vector<std::uint8_t>, Document::TooLarge> save(std::size_t max_bytes) const;
  std::size_t change_count() const;

 private:
  friend class Document;
  explicit Snapshot(std::shared_ptr<const detail::LogSnapshot> state) : state_(std::move(state)) {}
  std::shared_ptr<const detail::LogSnapshot> state_;
};

}  // namespace zarn::crdt
