#pragma once
// Value types of the mergeable document: scalars, object ids, actors, change hashes, errors.

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <variant>

namespace zarn::crdt {

// Random bytes naming the author of changes; every document (and every fork) has its own.
using ActorId = std::array<std::uint8_t, 16>;

// SHA-256 of a change's canonical bytes.
using ChangeHash = std::array<std::uint8_t, 32>;

enum class ObjType : std::uint8_t { Map, List };

// The id of a map or list: the id of the operation that created it, or the root map.
struct ObjId {
  std::uint64_t counter = 0;  // 0 for the root map
  ActorId actor{};

  static ObjId root() { return {}; }
  bool is_root() const { return counter == 0; }
  // "_root", or "{counter}@{actor in lower-case hex}"; never contains ':'.
  std::string text() const;
  friend bool operator==(const ObjId&, const ObjId&) = default;
};

struct Null {
  friend bool operator==(Null, Null) = default;
};
struct Counter {
  std::int64_t value = 0;
  friend bool operator==(Counter, Counter) = default;
};
struct Timestamp {
  std::int64_t millis = 0;  // since the Unix epoch
  friend bool operator==(Timestamp, Timestamp) = default;
};

using Scalar =
    std::variant<Null, std::string, std::int64_t, std::uint64_t, double, bool, Counter, Timestamp>;

// A nested map or list as seen from its parent.
struct ObjRef {
  ObjType type = ObjType::Map;
  ObjId id;
  friend bool operator==(const ObjRef&, const ObjRef&) = default;
};

// What a map key or list index holds: a scalar or a nested object.
using Value = std::variant<Null, std::string, std::int64_t, std::uint64_t, double, bool, Counter,
                           Timestamp, ObjRef>;

struct Error {
  std::string message;
};

// Lower-case hex of a change hash or an actor, for messages and tests.
std::string hex_text(const std::uint8_t* bytes, std::size_t size);

}  // namespace zarn::crdt
