/*
 * Maps a Scalar to its 4-bit tag and its integer-like payload to raw 64 bits, and back again.
 * Null, booleans, text and floats carry no bits here: a boolean is its tag, and text and floats
 * are stored separately by the callers. tag_has_bits names the tags with bits, and kScalarTagCount
 * bounds the tags a decoder accepts.
 */
#pragma once
// The byte form of scalars, shared by change hashing and the save form: a 4-bit tag (booleans
// live in the tag) and a payload.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "runtime/crdt/byte_io.h"
#include "runtime/crdt/value.h"

namespace zarn::crdt::detail {

// These numbers are stored in saved forms and in hashes, so changing any of them breaks reading
// what was written before.
enum class ScalarTag : std::uint8_t {
  Null = 0,
  False = 1,
  True = 2,
  Int = 3,
  Uint = 4,
  F64 = 5,
  Text = 6,
  Counter = 7,
  Timestamp = 8,
};
// One past the highest tag; the 4-bit field can hold up to 15, so decoders reject anything at or
// above this.
constexpr std::uint8_t kScalarTagCount = 9;

inline ScalarTag scalar_tag(const Scalar& v) {
  struct Visitor {
    ScalarTag operator()(Null) const { return ScalarTag::Null; }
    ScalarTag operator()(const std::string&) const { return ScalarTag::Text; }
    ScalarTag operator()(std::int64_t) const { return ScalarTag::Int; }
    ScalarTag operator()(std::uint64_t) const { return ScalarTag::Uint; }
    ScalarTag operator()(double) const { return ScalarTag::F64; }
    ScalarTag operator()(bool b) const { return b ? ScalarTag::True : ScalarTag::False; }
    ScalarTag operator()(Counter) const { return ScalarTag::Counter; }
    ScalarTag operator()(Timestamp) const { return ScalarTag::Timestamp; }
  };
  return std::visit(Visitor{}, v);
}

// The integer payload of Int, Uint, Counter and Timestamp, as raw 64 bits.
inline std::uint64_t scalar_bits(const Scalar& v) {
  // Signed values keep their two's-complement bits; for example, -1 becomes 0xFFFFFFFFFFFFFFFF and
  // converts back to -1.
  if (auto p = std::get_if<std::int64_t>(&v)) return static_cast<std::uint64_t>(*p);
  if (auto p = std::get_if<std::uint64_t>(&v)) return *p;
  if (auto p = std::get_if<Counter>(&v)) return static_cast<std::uint64_t>(p->value);
  if (auto p = std::get_if<Timestamp>(&v)) return static_cast<std::uint64_t>(p->millis);
  // Every other kind has no bits and gives 0.
  return 0;
}

inline Scalar scalar_from_bits(ScalarTag tag, std::uint64_t bits) {
  switch (tag) {
    case ScalarTag::Int:
      return static_cast<std::int64_t>(bits);
    case ScalarTag::Uint:
      return bits;
    case ScalarTag::Counter:
      return Counter{static_cast<std::int64_t>(bits)};
    default:
      // Any tag other than Int, Uint and Counter yields a Timestamp, so only the four tags
      // tag_has_bits accepts round-trip here.
      return Timestamp{static_cast<std::int64_t>(bits)};
  }
}

inline bool tag_has_bits(ScalarTag t) {
  return t == ScalarTag::Int || t == ScalarTag::Uint || t == ScalarTag::Counter ||
         t == ScalarTag::Timestamp;
}

}  // namespace zarn::crdt::detail
