/*
 * Turns optional CRDT document values into the plain types the layout reads, giving nothing
 * whenever the value is absent or of another kind. number_value is the one numeric reader, and
 * u32_value narrows its result, so counters, timestamps and doubles reach u32_value as well.
 */
#include "doc/doc_values.h"

#include <limits>
#include <variant>

#include "model/number_text.h"

namespace quillo {

using zarn::crdt::Counter;
using zarn::crdt::ObjRef;
using zarn::crdt::ObjType;
using zarn::crdt::Timestamp;
using zarn::crdt::Value;

std::optional<std::string> text_value(const std::optional<Value>& value) {
  if (!value) return std::nullopt;
  if (const auto* text = std::get_if<std::string>(&*value)) return *text;
  return std::nullopt;
}

std::optional<std::int64_t> number_value(const std::optional<Value>& value) {
  if (!value) return std::nullopt;
  if (const auto* i = std::get_if<std::int64_t>(&*value)) return *i;
  // An unsigned value above the int64 maximum saturates instead of wrapping: 18446744073709551615
  // becomes 9223372036854775807.
  if (const auto* u = std::get_if<std::uint64_t>(&*value)) {
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(*u > max ? max : *u);
  }
  // A counter gives its current value and a timestamp gives its milliseconds, so both read as
  // plain numbers.
  if (const auto* c = std::get_if<Counter>(&*value)) return c->value;
  if (const auto* t = std::get_if<Timestamp>(&*value)) return t->millis;
  if (const auto* d = std::get_if<double>(&*value)) return saturating_cast<std::int64_t>(*d);
  return std::nullopt;
}

std::optional<std::uint32_t> u32_value(const std::optional<Value>& value) {
  const auto number = number_value(value);
  // The range is checked in int64 before narrowing, so -1 or 4294967296 count as missing rather
  // than wrapping.
  if (!number || *number < 0 || *number > std::int64_t{std::numeric_limits<std::uint32_t>::max()}) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(*number);
}

bool is_true_value(const std::optional<Value>& value) {
  if (!value) return false;
  const auto* flag = std::get_if<bool>(&*value);
  // Any non-boolean value is false here, the number 1 included.
  return flag != nullptr && *flag;
}

namespace {

std::optional<zarn::crdt::ObjId> object_value(const std::optional<Value>& value, ObjType type) {
  if (!value) return std::nullopt;
  const auto* ref = std::get_if<ObjRef>(&*value);
  // A reference to an object of another kind counts as missing, so a list is never read as a map.
  if (ref == nullptr || ref->type != type) return std::nullopt;
  return ref->id;
}

}  // namespace

std::optional<zarn::crdt::ObjId> map_value(const std::optional<Value>& value) {
  return object_value(value, ObjType::Map);
}

std::optional<zarn::crdt::ObjId> list_value(const std::optional<Value>& value) {
  return object_value(value, ObjType::List);
}

}  // namespace quillo
