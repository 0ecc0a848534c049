#pragma once
// Strict reading of JSON from untrusted bytes against a schema. The JSON text is tokenised by
// nlohmann's SAX parser; the handler checks the shape of every value as it arrives, so the first
// fault ends the read with one message and nothing is built past it. Objects reject duplicate
// keys and skip unknown ones; records may also be written as arrays in field order.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

enum class JsonErrorKind : std::uint8_t {
  EndOfInput,
  ExpectedValue,
  TrailingCharacters,
  TrailingComma,
  RecursionLimit,
  InvalidNumber,
  InvalidEscape,
  Syntax,  // any other fault of the JSON text itself
  InvalidType,
  InvalidValue,
  InvalidLength,
  UnknownVariant,
  DuplicateField,
  MissingField,
};

// `message` is the whole display text, ending with " at line {} column {}".
struct JsonReadError {
  JsonErrorKind kind;
  std::string message;
  friend bool operator==(const JsonReadError&, const JsonReadError&) = default;
};

// At most this many arrays and objects may be open at once (ignored members included).
inline constexpr std::size_t kJsonMaxOpenContainers = 127;

namespace strict_json {

enum class Shape : std::uint8_t { U32, U64, Text, Bool, Unit, Optional, List, Record, Union };

struct Schema;

struct Field {
  std::string_view name;
  const Schema* schema;
};

// What a value must be. Schemas point at each other and at their names, so each must outlive
// every read that uses it (function-local statics do).
struct Schema {
  Shape shape = Shape::Unit;
  // What an invalid-type message says was expected ("u32", "struct CellWrite", ...).
  std::string expected;
  const Schema* inner = nullptr;        // Optional, List
  std::vector<Field> fields;            // Record; at most 32
  std::vector<std::string_view> names;  // Union: variant names in declaration order
  std::vector<const Schema*> variants;  // Union: the record of each variant, null for unit
};

// U32, U64, Text, Bool or Unit.
Schema scalar_schema(Shape shape);
// Null reads as absent; a missing member of this schema is absent too.
Schema optional_schema(const Schema& inner);
Schema list_schema(const Schema& inner);
Schema struct_schema(std::string_view name, std::vector<Field> fields);
// The record of one variant of a union.
Schema struct_variant_schema(std::string_view union_name, std::string_view variant_name,
                             std::vector<Field> fields);
// A tagged value: `"Name"` for a variant without a record, `{"Name": value}` for any variant.
Schema union_schema(std::string_view name, std::vector<std::string_view> names,
                    std::vector<const Schema*> variants);

// A value read against its schema.
struct Decoded {
  std::uint64_t number = 0;  // integers, booleans, variant indexes
  bool present = true;       // false for the null (or absence) of an optional
  std::string text;
  std::vector<Decoded> items;  // list elements, record fields in order, or a variant's record
};

std::expected<Decoded, JsonReadError> read(std::span<const std::uint8_t> bytes, const Schema& root);

}  // namespace strict_json
}  // namespace quillo
