/*
 * A strict, schema-driven JSON reader. Schemas are built by the scalar, optional, list, struct,
 * variant and union constructors, and they link to inner schemas by pointer. read runs nlohmann's
 * SAX parser over the bytes through CountingIterator, which keeps a shared ReadPosition current.
 * StrictReader holds a stack of frames, one per container it decodes. For each value it asks
 * next_slot which schema applies, then delivers the finished Decoded to the parent frame or makes
 * it the root. The first failure records one JsonReadError, with its kind and the line and column,
 * and stops the parse.
 */
#include "actions/strict_json_reader.h"

#include <fmt/format.h>

#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "runtime/actions/fatal.h"

namespace quillo::strict_json {

namespace {

// What an invalid-type message says each scalar shape expected.
constexpr std::pair<Shape, std::string_view> kScalarExpectations[] = {
    {Shape::U32, "u32"},        {Shape::U64, "u64"},   {Shape::Text, "a string"},
    {Shape::Bool, "a boolean"}, {Shape::Unit, "unit"},
};

}  // namespace

// Looks the shape up in kScalarExpectations. A non-scalar shape stops the process rather than
// producing a schema.
Schema scalar_schema(Shape shape) {
  for (const auto& [scalar, expected] : kScalarExpectations) {
    if (scalar != shape) continue;
    Schema s;
    s.shape = shape;
    s.expected = expected;
    return s;
  }
  zarn::actions::fatal_stop("a scalar schema has a scalar shape");
}

// Keeps the inner schema's address, so the inner schema must outlive this one. It reuses the
// inner's expected text, so a wrong type in an optional field reads the same as in a plain one.
Schema optional_schema(const Schema& inner) {
  Schema s;
  s.shape = Shape::Optional;
  s.inner = &inner;
  s.expected = inner.expected;
  return s;
}

// Holds the inner schema by address, as optional_schema does.
Schema list_schema(const Schema& inner) {
  Schema s;
  s.shape = Shape::List;
  s.inner = &inner;
  s.expected = "a sequence";
  return s;
}

namespace {

Schema record_schema(std::string expected, std::vector<Field> fields) {
  // The reader marks the fields it has seen in 32 bits.
  if (fields.size() > 32) zarn::actions::fatal_stop("a record schema has at most 32 fields");
  Schema s;
  s.shape = Shape::Record;
  s.expected = std::move(expected);
  s.fields = std::move(fields);
  return s;
}

}  // namespace

Schema struct_schema(std::string_view name, std::vector<Field> fields) {
  return record_schema(fmt::format("struct {}", name), std::move(fields));
}

Schema struct_variant_schema(std::string_view union_name, std::string_view variant_name,
                             std::vector<Field> fields) {
  return record_schema(fmt::format("struct variant {}::{}", union_name, variant_name),
                       std::move(fields));
}

// names and variants are parallel. A null variant pointer marks a variant without fields, which
// next_slot and on_variant_name both rely on.
Schema union_schema(std::string_view name, std::vector<std::string_view> names,
                    std::vector<const Schema*> variants) {
  if (names.size() != variants.size()) {
    zarn::actions::fatal_stop("a union schema has one variant schema per name");
  }
  Schema s;
  s.shape = Shape::Union;
  s.expected = fmt::format("enum {}", name);
  s.names = std::move(names);
  s.variants = std::move(variants);
  return s;
}

namespace {

// What the value of a variant without a record must be in the `{"Name": value}` form.
const Schema& unit_schema() {
  // A function-local static, so next_slot can hand out a pointer that stays valid.
  static const Schema schema = scalar_schema(Shape::Unit);
  return schema;
}

// Example: "struct Foo" with 1 field gives "struct Foo with 1 element", and with 3 fields gives
// "struct Foo with 3 elements".
std::string length_expectation(const Schema& record) {
  const std::size_t n = record.fields.size();
  return fmt::format("{} with {} element{}", record.expected, n, n == 1 ? "" : "s");
}

// ---------------------------------------------------------------------------------------------
// Position of the reader in the bytes, kept by the iterator the JSON parser pulls bytes through.

struct ReadPosition {
  std::size_t line = 1;
  std::size_t column = 0;
  char last = 0;         // last byte read that was not white space
  char before_last = 0;  // the one before it

  // Counts bytes, not characters. A newline resets column to 0, so the first byte of a line is
  // column 1. last and before_last skip white space so on_parse_error can recognise a comma just
  // before a closing bracket.
  void advance(char c) {
    if (c == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
      before_last = last;
      last = c;
    }
  }
};

// Every increment feeds the byte to the shared ReadPosition, so the position matches how far the
// parser has pulled when a handler reports. Equality compares only the byte pointers.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator(const char* p, ReadPosition* position) : p_(p), position_(position) {}
  reference operator*() const { return *p_; }
  CountingIterator& operator++() {
    position_->advance(*p_);
    ++p_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  friend bool operator==(const CountingIterator& a, const CountingIterator& b) {
    return a.p_ == b.p_;
  }

 private:
  const char* p_;
  ReadPosition* position_;
};

// ---------------------------------------------------------------------------------------------
// The SAX handler.

struct Scalar {
  enum class Kind : std::uint8_t { Null, Bool, Signed, Unsigned, Float, String } kind;
  std::uint64_t unsigned_value = 0;
  std::int64_t signed_value = 0;
  bool bool_value = false;
  // Borrowed, and valid only for the duration of the handler call that built the Scalar.
  std::string* text = nullptr;  // String: the decoded text; Float: its source text
};

std::string quoted_text(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      out += fmt::format("\\u{:04x}", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  return out;
}

std::string describe(const Scalar& s) {
  switch (s.kind) {
    case Scalar::Kind::Null:
      return "null";
    case Scalar::Kind::Bool:
      return fmt::format("boolean `{}`", s.bool_value);
    case Scalar::Kind::Signed:
      return fmt::format("integer `{}`", s.signed_value);
    case Scalar::Kind::Unsigned:
      return fmt::format("integer `{}`", s.unsigned_value);
    case Scalar::Kind::Float:
      return fmt::format("floating point `{}`", *s.text);
    case Scalar::Kind::String:
      return fmt::format("string {}", quoted_text(*s.text));
  }
  return "null";
}

// Example: one name gives `A`, two give `A` or `B`, three give one of `A`, `B`, `C`.
std::string variant_list(const std::vector<std::string_view>& names) {
  std::string out;
  if (names.size() == 1) return fmt::format("`{}`", names[0]);
  if (names.size() == 2) return fmt::format("`{}` or `{}`", names[0], names[1]);
  out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += fmt::format("`{}`", names[i]);
  }
  return out;
}

// Implements nlohmann's SAX callbacks. Each callback returns false after recording an error, which
// ends the parse.
class StrictReader {
 public:
  using Json = nlohmann::json;

  StrictReader(const Schema& root, const ReadPosition& position)
      : root_(root), position_(position) {}

  // nlohmann SAX interface.
  bool null() { return on_scalar({Scalar::Kind::Null}); }
  bool boolean(bool value) {
    Scalar s{Scalar::Kind::Bool};
    s.bool_value = value;
    return on_scalar(s);
  }
  bool number_integer(Json::number_integer_t value) {
    Scalar s{Scalar::Kind::Signed};
    s.signed_value = value;
    return on_scalar(s);
  }
  bool number_unsigned(Json::number_unsigned_t value) {
    Scalar s{Scalar::Kind::Unsigned};
    s.unsigned_value = value;
    return on_scalar(s);
  }
  bool number_float(Json::number_float_t, const std::string& source) {
    // A local copy, so the Scalar can point at it for the duration of the call.
    std::string text = source;
    Scalar s{Scalar::Kind::Float};
    s.text = &text;
    return on_scalar(s);
  }
  bool string(std::string& value) {
    Scalar s{Scalar::Kind::String};
    s.text = &value;
    return on_scalar(s);
  }
  // Binary values never arise from JSON text, so this is refused as syntax.
  bool binary(Json::binary_t&) { return fail(JsonErrorKind::Syntax, "unexpected binary value"); }
  bool start_object(std::size_t) { return on_start(true); }
  bool end_object() { return on_end(true); }
  bool start_array(std::size_t) { return on_start(false); }
  bool end_array() { return on_end(false); }
  bool key(std::string& name) { return on_key(name); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    return on_parse_error(e.what());
  }

  std::optional<Decoded> take_root() { return std::move(root_value_); }
  std::optional<JsonReadError> take_error() { return std::move(error_); }

 private:
  enum class FrameKind : std::uint8_t { List, RecordObject, RecordArray, Union, Skip };

  struct Frame {
    FrameKind kind;
    const Schema* schema = nullptr;
    Decoded value;
    std::uint32_t seen = 0;      // RecordObject: fields read so far (at most 32 fields)
    int pending = -1;            // RecordObject: field whose value comes next
    bool pending_skip = false;   // RecordObject: the next value belongs to an unknown key
    int stage = 0;               // Union: 0 before the key, 1 before the value, 2 after it
    std::size_t skip_depth = 0;  // Skip: containers open inside the ignored value
  };

  // What the next value must be: a schema, or nothing when it is ignored.
  struct Slot {
    // ok is false only when next_slot has already recorded a failure.
    const Schema* schema = nullptr;
    bool ok = true;
  };

  bool fail(JsonErrorKind kind, std::string_view text) {
    error_ = JsonReadError{
        kind, fmt::format("{} at line {} column {}", text, position_.line, position_.column)};
    return false;
  }

  bool invalid_type(std::string_view unexpected, const Schema& schema) {
    return fail(JsonErrorKind::InvalidType,
                fmt::format("invalid type: {}, expected {}", unexpected, schema.expected));
  }

  // A second value at the root is refused as trailing characters. In a record given as an array, a
  // value past the last field is refused the same way. Example: fields a and b with input [1,2,3].
  Slot next_slot() {
    if (stack_.empty()) {
      if (root_value_) {
        fail(JsonErrorKind::TrailingCharacters, "trailing characters");
        return {nullptr, false};
      }
      return {&root_};
    }
    Frame& top = stack_.back();
    switch (top.kind) {
      case FrameKind::List:
        return {top.schema->inner};
      case FrameKind::RecordObject:
        if (top.pending_skip) return {nullptr};
        // A value in an object always follows a key, so on_key has already set pending to a field
        // index.
        return {top.schema->fields[static_cast<std::size_t>(top.pending)].schema};
      case FrameKind::RecordArray: {
        const std::size_t index = top.value.items.size();
        if (index >= top.schema->fields.size()) {
          fail(JsonErrorKind::TrailingCharacters, "trailing characters");
          return {nullptr, false};
        }
        return {top.schema->fields[index].schema};
      }
      case FrameKind::Union: {
        // on_key stored the chosen variant's index in value.number. A variant without fields must
        // then carry null, as in {"Name": null}.
        const Schema* record = top.schema->variants[top.value.number];
        return {record ? record : &unit_schema()};
      }
      case FrameKind::Skip:
        return {nullptr};
    }
    return {nullptr};
  }

  // A value that is ignored (an unknown member) has been read or opened.
  void skip_value(bool opens_container) {
    // Inside a Skip frame only the container depth is counted. Otherwise the pending_skip of the
    // RecordObject is cleared and, for a container, a Skip frame at depth 1 is pushed. Example: an
    // unknown key with value [[1],2] goes to depth 1, then 2, then 1, then 0, and the frame is
    // popped.
    Frame& top = stack_.back();
    if (top.kind == FrameKind::Skip) {
      if (opens_container) ++top.skip_depth;
      return;
    }
    top.pending_skip = false;  // RecordObject
    if (opens_container) stack_.push_back(Frame{FrameKind::Skip, nullptr, {}, 0, -1, false, 0, 1});
  }

  bool on_scalar(const Scalar& s) {
    const Slot slot = next_slot();
    if (!slot.ok) return false;
    if (!slot.schema) {
      skip_value(false);
      return true;
    }
    const Schema* schema = slot.schema;
    // Example for an optional u32 field: null yields present = false, and 7 is checked as a u32
    // and stored as 7.
    if (schema->shape == Shape::Optional) {
      if (s.kind == Scalar::Kind::Null) {
        Decoded absent;
        absent.present = false;
        return deliver(std::move(absent));
      }
      schema = schema->inner;
    }
    Decoded value;
    switch (schema->shape) {
      case Shape::U32:
      case Shape::U64: {
        // nlohmann reports negative integer literals through number_integer and non-negative ones
        // through number_unsigned. Example: -1 or 4294967296 for u32 gives "invalid value: integer
        // ..., expected u32", while 1.5 gives "invalid type: floating point `1.5`, expected u32".
        const std::uint64_t limit = schema->shape == Shape::U32 ? UINT32_MAX : UINT64_MAX;
        if (s.kind == Scalar::Kind::Signed ||
            (s.kind == Scalar::Kind::Unsigned && s.unsigned_value > limit)) {
          return fail(JsonErrorKind::InvalidValue,
                      fmt::format("invalid value: {}, expected {}", describe(s), schema->expected));
        }
        if (s.kind != Scalar::Kind::Unsigned) return invalid_type(describe(s), *schema);
        value.number = s.unsigned_value;
        return deliver(std::move(value));
      }
      case Shape::Text:
        if (s.kind != Scalar::Kind::String) return invalid_type(describe(s), *schema);
        // Moves the text out of the parser's own string buffer instead of copying it.
        value.text = std::move(*s.text);
        return deliver(std::move(value));
      case Shape::Bool:
        if (s.kind != Scalar::Kind::Bool) return invalid_type(describe(s), *schema);
        // Booleans are stored in number as 0 or 1.
        value.number = s.bool_value ? 1 : 0;
        return deliver(std::move(value));
      case Shape::Unit:
        if (s.kind != Scalar::Kind::Null) return invalid_type(describe(s), *schema);
        return deliver(std::move(value));
      case Shape::Union:
        // A union met as a scalar is taken as the bare-name form.
        return on_variant_name(s, *schema);
      case Shape::Optional:  // an optional of an optional does not occur
      case Shape::List:
      case Shape::Record:
        return invalid_type(describe(s), *schema);
    }
    return invalid_type(describe(s), *schema);
  }

  // A linear search. A miss records an UnknownVariant error naming every accepted variant.
  std::optional<std::size_t> variant_index(const Schema& schema, std::string_view name) {
    for (std::size_t i = 0; i < schema.names.size(); ++i) {
      if (schema.names[i] == name) return i;
    }
    fail(JsonErrorKind::UnknownVariant,
         fmt::format("unknown variant `{}`, expected {}", name, variant_list(schema.names)));
    return std::nullopt;
  }

  // The string form of a tagged value: only variants without fields may be written so.
  bool on_variant_name(const Scalar& s, const Schema& schema) {
    if (s.kind != Scalar::Kind::String) return fail(JsonErrorKind::ExpectedValue, "expected value");
    const auto index = variant_index(schema, *s.text);
    if (!index) return false;
    // A variant with fields cannot be given by its name alone.
    if (schema.variants[*index] != nullptr) {
      return fail(JsonErrorKind::InvalidType,
                  "invalid type: unit variant, expected struct variant");
    }
    Decoded value;
    value.number = *index;
    return deliver(std::move(value));
  }

  bool on_start(bool object) {
    // open_ counts every opened container, including ignored ones, and is checked before the
    // schema. The depth limit therefore applies to unknown members too.
    if (open_ >= kJsonMaxOpenContainers) {
      return fail(JsonErrorKind::RecursionLimit, "recursion limit exceeded");
    }
    ++open_;
    const Slot slot = next_slot();
    if (!slot.ok) return false;
    if (!slot.schema) {
      skip_value(true);
      return true;
    }
    const Schema* schema = slot.schema;
    // An opening bracket means the optional is present, so the container is checked against the
    // inner schema.
    if (schema->shape == Shape::Optional) schema = schema->inner;
    const std::string_view unexpected = object ? "map" : "sequence";
    switch (schema->shape) {
      case Shape::List:
        if (object) return invalid_type(unexpected, *schema);
        stack_.push_back(Frame{FrameKind::List, schema});
        return true;
      case Shape::Record: {
        // A record accepts both forms. An object gets one item per field, filled by key. An array
        // gets items appended in field order.
        Frame frame{object ? FrameKind::RecordObject : FrameKind::RecordArray, schema};
        if (object) frame.value.items.resize(schema->fields.size());
        stack_.push_back(std::move(frame));
        return true;
      }
      case Shape::Union:
        // A union is accepted only as an object with a single key naming the variant.
        if (!object) return fail(JsonErrorKind::ExpectedValue, "expected value");
        stack_.push_back(Frame{FrameKind::Union, schema});
        return true;
      default:
        return invalid_type(unexpected, *schema);
    }
  }

  bool on_key(std::string_view name) {
    // Keys come only inside objects, and every opened object either pushes a frame or fails, so
    // the stack is not empty here.
    Frame& top = stack_.back();
    switch (top.kind) {
      case FrameKind::RecordObject: {
        const auto& fields = top.schema->fields;
        for (std::size_t i = 0; i < fields.size(); ++i) {
          if (fields[i].name != name) continue;
          // Bit i of seen marks field i as read, which is why records are limited to 32 fields.
          if (top.seen & (1u << i)) {
            return fail(JsonErrorKind::DuplicateField, fmt::format("duplicate field `{}`", name));
          }
          top.seen |= 1u << i;
          top.pending = static_cast<int>(i);
          return true;
        }
        top.pending_skip = true;
        return true;
      }
      case FrameKind::Union: {
        // A second key in the union object is refused.
        if (top.stage != 0) return fail(JsonErrorKind::ExpectedValue, "expected value");
        const auto index = variant_index(*top.schema, name);
        if (!index) return false;
        top.value.number = *index;
        top.stage = 1;
        return true;
      }
      default:  // Skip; lists and record arrays have no keys
        return true;
    }
  }

  bool on_end(bool object) {
    // Decremented first, so depth stays balanced even when the checks below fail.
    --open_;
    Frame& top = stack_.back();
    switch (top.kind) {
      case FrameKind::Skip:
        // The frame is popped when its outermost ignored container closes.
        if (--top.skip_depth == 0) stack_.pop_back();
        return true;
      case FrameKind::List:
        return complete();
      case FrameKind::RecordArray:
        // Example: fields a and b with input [1] gives "invalid length 1, expected struct Foo with
        // 2 elements".
        if (top.value.items.size() < top.schema->fields.size()) {
          return fail(JsonErrorKind::InvalidLength,
                      fmt::format("invalid length {}, expected {}", top.value.items.size(),
                                  length_expectation(*top.schema)));
        }
        return complete();
      case FrameKind::RecordObject: {
        const auto& fields = top.schema->fields;
        for (std::size_t i = 0; i < fields.size(); ++i) {
          if (top.seen & (1u << i)) continue;
          // A missing optional field becomes absent, and any other missing field fails.
          if (fields[i].schema->shape != Shape::Optional) {
            return fail(JsonErrorKind::MissingField,
                        fmt::format("missing field `{}`", fields[i].name));
          }
          top.value.items[i].present = false;
        }
        return complete();
      }
      case FrameKind::Union:
        // Stage 2 means exactly one key and its value were read, so {} or {"A"} without a value
        // fails here.
        if (top.stage != 2) return fail(JsonErrorKind::ExpectedValue, "expected value");
        return complete();
    }
    (void)object;
    return true;
  }

  bool complete() {
    // The value is taken out before the pop, and only then delivered to the parent frame.
    Decoded value = std::move(stack_.back().value);
    stack_.pop_back();
    return deliver(std::move(value));
  }

  bool deliver(Decoded value) {
    if (stack_.empty()) {
      root_value_ = std::move(value);
      return true;
    }
    Frame& top = stack_.back();
    switch (top.kind) {
      case FrameKind::List:
      case FrameKind::RecordArray:
        top.value.items.push_back(std::move(value));
        break;
      case FrameKind::RecordObject:
        // The value goes into the slot on_key chose, and pending is reset for the next key.
        top.value.items[static_cast<std::size_t>(top.pending)] = std::move(value);
        top.pending = -1;
        break;
      case FrameKind::Union:
        // The variant's value becomes the union's single item.
        top.value.items.push_back(std::move(value));
        top.stage = 2;
        break;
      case FrameKind::Skip:
        break;
    }
    return true;
  }

  // Faults of the JSON text itself, found by the parser, in the words of this reader.
  bool on_parse_error(std::string_view what) {
    // The order of these tests decides the error kind. Once a root value exists with no open
    // container, any error concerns extra input. Everything else is told apart by matching the
    // parser's message text. The trailing comma test uses the bytes read, so "[1,]" reports a
    // trailing comma.
    if (root_value_ && stack_.empty()) {
      return fail(JsonErrorKind::TrailingCharacters, "trailing characters");
    }
    if (what.find("unexpected end of input") != what.npos) {
      return fail(JsonErrorKind::EndOfInput, "EOF while parsing a value");
    }
    if (what.find("missing closing quote") != what.npos) {
      return fail(JsonErrorKind::EndOfInput, "EOF while parsing a string");
    }
    if ((position_.last == ']' || position_.last == '}') && position_.before_last == ',') {
      return fail(JsonErrorKind::TrailingComma, "trailing comma");
    }
    if (what.find("invalid number") != what.npos) {
      return fail(JsonErrorKind::InvalidNumber, "invalid number");
    }
    if (what.find("after backslash") != what.npos || what.find("'\\u'") != what.npos ||
        what.find("surrogate") != what.npos) {
      return fail(JsonErrorKind::InvalidEscape, "invalid escape");
    }
    // Keep the parser's reason, without its prefix and without the echo of the input.
    std::string_view reason = what;
    // Example: a message of the form "prefix - reason; last read: ..." keeps only "reason".
    if (const std::size_t dash = reason.find(" - "); dash != reason.npos) {
      reason.remove_prefix(dash + 3);
    }
    if (const std::size_t echo = reason.find("; last read"); echo != reason.npos) {
      reason = reason.substr(0, echo);
    }
    return fail(JsonErrorKind::Syntax, reason);
  }

  const Schema& root_;
  // Refers to the ReadPosition that read owns and that the iterator updates during the parse.
  const ReadPosition& position_;
  std::vector<Frame> stack_;
  std::size_t open_ = 0;
  std::optional<Decoded> root_value_;
  std::optional<JsonReadError> error_;
};

}  // namespace

// Parses in strict mode, so input must end after the value. A failure, or a parse that ends
// without a root value, returns the recorded error. If no error was recorded, it falls back to
// EndOfInput.
std::expected<Decoded, JsonReadError> read(std::span<const std::uint8_t> bytes,
                                           const Schema& root) {
  ReadPosition position;
  StrictReader reader(root, position);
  const char* begin = reinterpret_cast<const char*>(bytes.data());
  const bool ok = nlohmann::json::sax_parse(CountingIterator(begin, &position),
                                            CountingIterator(begin + bytes.size(), &position),
                                            &reader, nlohmann::json::input_format_t::json, true);
  auto decoded = reader.take_root();
  if (!ok || !decoded) {
    if (auto error = reader.take_error()) return std::unexpected(std::move(*error));
    return std::unexpected(JsonReadError{JsonErrorKind::EndOfInput, "EOF while parsing a value"});
  }
  return std::move(*decoded);
}

}  // namespace quillo::strict_json
