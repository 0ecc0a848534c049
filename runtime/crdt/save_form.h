#pragma once
// The compact byte form of a whole document.
//
//   "ZCRD", version (1 byte), checksum (first 8 bytes of SHA-256 of everything after it),
//   body length (4 bytes, little-endian), zstd frame of the body.
//
// The body lists the actors, then the changes (author, sequence number, first operation counter,
// operation count, dependencies as distances back in the list), then the operations of all
// changes as columns, each prefixed by its length. Columns keep like values together (actions,
// object references, keys, values, predecessors) so that compression has little left to store.

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "runtime/crdt/doc_state.h"

namespace zarn::crdt::detail {

constexpr std::uint8_t kFormatVersion = 1;
constexpr std::size_t kHeaderSize = 17;

enum Column : std::uint8_t {
  kActionColumn,     // one byte per op: action, insert, list key, scalar tag
  kObjColumn,        // per op: how the object is named (see ObjCode)
  kObjActorColumn,   // explicit objects: actor
  kObjCtrColumn,     // explicit objects: op counter minus object counter
  kKeyColumn,        // map ops: 0 for a new key, else 1 + index of an earlier key
  kKeyLenColumn,     // new keys: length
  kKeyStrColumn,     // new keys: bytes
  kElemActorColumn,  // list ops: 0 for the head, else 1 + actor
  kElemCtrColumn,    // list ops not at the head: op counter minus element counter
  kIntColumn,        // integer-like values
  kF64Column,        // floating-point values, 8 bytes each
  kStrLenColumn,     // text values: length
  kStrColumn,        // text values: bytes
  kPredCountColumn,  // per op
  kPredActorColumn,  // per predecessor
  kPredCtrColumn,    // per predecessor: op counter minus predecessor counter
  kColumnCount,
};

// How an operation names its object, relative to the ones before it.
enum ObjCode : std::uint8_t {
  kObjRoot = 0,
  kObjSameAsLast = 1,     // the object of the previous op
  kObjSameAsEarlier = 2,  // the object used before that one
  kObjMadeByLast = 3,     // the object the previous op created
  kObjExplicit = 4,
};

// The one size rule of the saver and the loader: a form and its decompressed body are each
// at most the caller's limit (and a body fits the header's 4-byte length). Whatever the saver
// writes under a limit loads under it, however well it compresses.
constexpr bool body_within_limit(std::uint64_t body_bytes, std::uint64_t max_bytes) {
  return body_bytes <= max_bytes && body_bytes <= UINT32_MAX;
}
constexpr bool form_within_limit(std::uint64_t form_bytes, std::uint64_t max_bytes) {
  return form_bytes <= max_bytes;
}

// The body of a committed log: a document's (whose pending operations it leaves out) or a
// snapshot's.
template <class Log>
std::vector<std::uint8_t> encode_body(const Log& doc);
extern template std::vector<std::uint8_t> encode_body(const DocState&);
extern template std::vector<std::uint8_t> encode_body(const LogSnapshot&);
// Compresses a body and frames it with the header and checksum.
std::vector<std::uint8_t> seal_body(std::span<const std::uint8_t> body);
std::expected<std::unique_ptr<DocState>, std::string> decode_document(
    std::span<const std::uint8_t> bytes, std::size_t max_bytes);

}  // namespace zarn::crdt::detail

namespace zarn::crdt::detail {

// First 8 bytes of the SHA-256 of `bytes`.
std::array<std::uint8_t, 8> short_checksum(std::span<const std::uint8_t> bytes);
inline constexpr std::uint8_t kMagic[4] = {'Z', 'C', 'R', 'D'};

}  // namespace zarn::crdt::detail
