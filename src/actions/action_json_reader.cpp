/*
 * Reads action and operation JSON in two passes. First, strict_json::read checks the bytes against
 * a schema tree; then load copies the decoded tree into typed values. schema_of builds one static
 * Schema per type on first use, from the same field lists the writer walks. The accepted keys,
 * their order and their shapes therefore match what action_json.cpp writes. load relies on that
 * check and indexes decoded items by field position and variant number without bounds tests.
 */
#include "actions/action_json_reader.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "actions/action_fields.h"
#include "model/currency.h"
#include "model/number_format.h"

namespace quillo {
namespace {

using strict_json::Decoded;
using strict_json::Field;
using strict_json::Schema;
using strict_json::Shape;

// ---------------------------------------------------------------------------------------------
// Schemas: what each type accepts, derived once from the field lists.

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
const Schema& schema_of();

// Each Field holds its name and a pointer into the static schema of its member type. Those schemas
// must outlive the list, which schema_of's function-local statics do.
template <class T>
std::vector<Field> fields_of() {
  std::vector<Field> out;
  const T x{};
  fields::for_each_field(x, [&](std::string_view name, const auto& member) {
    out.push_back({name, &schema_of<std::decay_t<decltype(member)>>()});
  });
  return out;
}

// A unit variant gets a null schema, the same form unit_enum_schema uses for name-only members. A
// struct variant's schema is built on the first call for that Variant type, and the names passed
// then are kept.
template <class Variant>
const Schema* variant_schema(std::string_view type_name, std::string_view name) {
  if (fields::field_count<Variant>() == 0) return nullptr;
  static const Schema schema =
      strict_json::struct_variant_schema(type_name, name, fields_of<Variant>());
  return &schema;
}

// Names and schemas are paired by index, so kVariantNames must list the names in the order of the
// Value alternatives.
template <class Tagged, std::size_t... I>
Schema tagged_schema(std::string_view type_name, std::index_sequence<I...>) {
  return strict_json::union_schema(
      type_name, {Tagged::kVariantNames.begin(), Tagged::kVariantNames.end()},
      {variant_schema<std::variant_alternative_t<I, typename Tagged::Value>>(
          type_name, Tagged::kVariantNames[I])...});
}

// Every enum value becomes a unit member of a union schema, named by name_of, such as its currency
// code.
template <class Enum, std::size_t N, class NameOf>
Schema unit_enum_schema(std::string_view type_name, const std::array<Enum, N>& values,
                        NameOf name_of) {
  std::vector<std::string_view> names;
  for (Enum value : values) names.push_back(name_of(value));
  return strict_json::union_schema(type_name, std::move(names),
                                   std::vector<const Schema*>(N, nullptr));
}

template <class T>
const Schema& schema_of() {
  // The lambda runs once per T under function-local static initialization. Member types reached
  // through fields_of build their own statics first.
  static const Schema schema = [] {
    if constexpr (std::is_same_v<T, std::uint32_t>) {
      return strict_json::scalar_schema(Shape::U32);
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
      return strict_json::scalar_schema(Shape::U64);
    } else if constexpr (std::is_same_v<T, std::string>) {
      return strict_json::scalar_schema(Shape::Text);
    } else if constexpr (std::is_same_v<T, bool>) {
      return strict_json::scalar_schema(Shape::Bool);
    } else if constexpr (IsOptional<T>::value) {
      return strict_json::optional_schema(schema_of<typename T::value_type>());
    } else if constexpr (IsVector<T>::value) {
      return strict_json::list_schema(schema_of<typename T::value_type>());
    } else if constexpr (std::is_same_v<T, Currency>) {
      return unit_enum_schema("Currency", kAllCurrencies, currency_code);
    } else if constexpr (std::is_same_v<T, DateStyle>) {
      return unit_enum_schema("DateStyle", kAllDateStyles, date_style_name);
    } else if constexpr (std::is_same_v<T, TimeStyle>) {
      return unit_enum_schema("TimeStyle", kAllTimeStyles, time_style_name);
    } else if constexpr (std::is_same_v<T, QuilloAction> || std::is_same_v<T, QuilloOperation>) {
      // Both tagged types share this branch and differ only in the type name given to the union.
      constexpr std::string_view name =
          std::is_same_v<T, QuilloAction> ? "QuilloAction" : "QuilloOperation";
      return tagged_schema<T>(name,
                              std::make_index_sequence<std::variant_size_v<typename T::Value>>{});
    } else {
      return strict_json::struct_schema(fields::record_name<T>(), fields_of<T>());
    }
  }();
  return schema;
}

// ---------------------------------------------------------------------------------------------
// From the decoded tree to the typed value; the reader already checked every shape.

template <class T>
void load(Decoded& d, T& out);

template <class Tagged, std::size_t... I>
typename Tagged::Value load_variant(Decoded& d, std::index_sequence<I...>) {
  using Value = typename Tagged::Value;
  using Loader = Value (*)(Decoded&);
  // The pack expands to one loader per alternative, and the table is indexed by d.number, the
  // alternative the reader matched. A unit variant has no items, so its alternative stays
  // default-constructed.
  static constexpr Loader loaders[] = {+[](Decoded& v) -> Value {
    std::variant_alternative_t<I, Value> alternative{};
    if (!v.items.empty()) load(v.items[0], alternative);
    return Value(std::in_place_index<I>, std::move(alternative));
  }...};
  return loaders[d.number](d);
}

template <class T>
void load(Decoded& d, T& out) {
  if constexpr (std::is_same_v<T, bool>) {
    out = d.number != 0;
  } else if constexpr (std::is_integral_v<T>) {
    // The narrowing cast relies on the U32 or U64 shape having already bounded the number.
    out = static_cast<T>(d.number);
  } else if constexpr (std::is_same_v<T, std::string>) {
    out = std::move(d.text);
  } else if constexpr (std::is_enum_v<T>) {
    // The decoded number is cast directly to the enum. Each value's position in its kAll array
    // must therefore equal its underlying value.
    out = static_cast<T>(d.number);
  } else if constexpr (IsOptional<T>::value) {
    // When present is false, the optional is reset. Otherwise a fresh value is emplaced and loaded
    // from the same node.
    if (!d.present) {
      out.reset();
    } else {
      load(d, out.emplace());
    }
  } else if constexpr (IsVector<T>::value) {
    out.resize(d.items.size());
    for (std::size_t i = 0; i < d.items.size(); ++i) load(d.items[i], out[i]);
  } else {
    // Members load from items by position, which relies on the schema ordering items in field-list
    // order.
    std::size_t i = 0;
    fields::for_each_field(out,
                           [&](std::string_view, auto& member) { load(d.items[i++], member); });
  }
}

template <class Tagged>
std::expected<Tagged, JsonReadError> read_tagged(std::span<const std::uint8_t> bytes) {
  auto decoded = strict_json::read(bytes, schema_of<Tagged>());
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  // Built in place: from a temporary Tagged, GCC 12 takes the moved-from string that its
  // destructor frees for uninitialized, a false positive (GCC bug 80635's kind).
  return std::expected<Tagged, JsonReadError>(
      std::in_place,
      load_variant<Tagged>(
          *decoded, std::make_index_sequence<std::variant_size_v<typename Tagged::Value>>{}));
}

}  // namespace

std::expected<QuilloAction, JsonReadError> read_quillo_action(std::span<const std::uint8_t> bytes) {
  return read_tagged<QuilloAction>(bytes);
}

std::expected<QuilloOperation, JsonReadError> read_quillo_operation(
    std::span<const std::uint8_t> bytes) {
  return read_tagged<QuilloOperation>(bytes);
}

}  // namespace quillo
