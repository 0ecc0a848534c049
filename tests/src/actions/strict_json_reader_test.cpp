#include "actions/strict_json_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace quillo {
namespace {

using strict_json::Schema;

std::vector<std::uint8_t> bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// A record without fields: the value of every member is skipped, so only faults of the JSON text
// itself, found by the library's parser, can end the read.
const Schema& skipping_schema() {
  static const Schema schema = strict_json::struct_schema("Probe", {});
  return schema;
}

// Each kind of fault the JSON library reports, and the kind and words this reader gives it. A
// newer library that words its errors differently fails here rather than in users' messages.
TEST(StrictJsonReader, ClassifiesEachParseErrorOfTheJsonLibrary) {
  using K = JsonErrorKind;
  struct Row {
    const char* json;
    K kind;
    const char* message;
  };
  const Row rows[] = {
      // "unexpected end of input"
      {R"({"v":[1,)", K::EndOfInput, "EOF while parsing a value at line 1 column 8"},
      // "missing closing quote"
      {R"({"v":"ab)", K::EndOfInput, "EOF while parsing a string at line 1 column 8"},
      {R"({"v":[1,]})", K::TrailingComma, "trailing comma at line 1 column 9"},
      {R"({"v":{"a":1,}})", K::TrailingComma, "trailing comma at line 1 column 13"},
      // A value complete at the top level, then more.
      {R"({} {})", K::TrailingCharacters, "trailing characters at line 1 column 4"},
      {"{}\n x", K::TrailingCharacters, "trailing characters at line 2 column 2"},
      {R"({"v":1.})", K::InvalidNumber, "invalid number at line 1 column 8"},
      {R"({"v":-})", K::InvalidNumber, "invalid number at line 1 column 7"},
      {R"({"v":1e+})", K::InvalidNumber, "invalid number at line 1 column 9"},
      // "forbidden character after backslash"
      {R"({"v":"\x"})", K::InvalidEscape, "invalid escape at line 1 column 8"},
      // "'\u' must be followed by 4 hex digits"
      {R"({"v":"\u12g4"})", K::InvalidEscape, "invalid escape at line 1 column 11"},
      // "surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF"
      {R"({"v":"\ud800x"})", K::InvalidEscape, "invalid escape at line 1 column 13"},
      // "surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF"
      {R"({"v":"\udc00"})", K::InvalidEscape, "invalid escape at line 1 column 12"},
      // Everything else keeps the library's reason, without its prefix or its echo of the input.
      {R"({"v":tru})", K::Syntax, "invalid literal at line 1 column 9"},
      {R"({"v":[1 2]})", K::Syntax, "unexpected number literal; expected ']' at line 1 column 10"},
      {R"({1:2})", K::Syntax,
       "unexpected number literal; expected string literal at line 1 column 3"},
      {"{\"v\":\"a\nb\"}", K::Syntax,
       "invalid string: control character U+000A (LF) must be escaped to \\u000A or \\n at line 2 "
       "column 0"},
      {"{\"v\":\"\xff\"}", K::Syntax, "invalid string: ill-formed UTF-8 byte at line 1 column 7"},
      {"\xef\xbb{}", K::Syntax, "invalid BOM; must be 0xEF 0xBB 0xBF if given at line 1 column 3"},
  };
  for (const Row& row : rows) {
    auto read = strict_json::read(bytes(row.json), skipping_schema());
    ASSERT_FALSE(read.has_value()) << row.json;
    EXPECT_EQ(read.error().message, row.message) << row.json;
    EXPECT_EQ(read.error().kind, row.kind) << row.json;
  }
}

}  // namespace
}  // namespace quillo
