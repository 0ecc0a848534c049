/*
 * Pins the JSON wire form of actions and operations. It checks each variant's exact canonical
 * bytes and its round trip through the readers, and the UTF-8 check on encode. It also covers the
 * lenient forms the reader accepts and the exact error kind and message for malformed input, with
 * line and column. The last tests cover the nesting budget and debug_text rendering. The form
 * tables are indexed by variant position, so adding or reordering an alternative without updating
 * them fails the size or index checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "actions/action_debug.h"
#include "actions/action_json.h"
#include "actions/action_json_reader.h"

namespace quillo {
namespace {

using zarn::actions::ActionError;
using zarn::actions::bytes_of;

// Adapts text to the byte vector the readers take.
std::vector<std::uint8_t> bytes(std::string_view text) {
  return bytes_of(text);
}

// Pairs a value with the exact JSON text it must encode to.
template <class T>
struct FormRow {
  T value;
  const char* json;
};

const FormRow<QuilloAction> kActionForms[] = {
    {action::ImportSheets{{{"Data", "I", {{0, 0, "1", std::nullopt}, {1, 0, "x", "text"}}}}},
     R"({"ImportSheets":{"sheets":[{"name":"Data","sheet_id":"I","cells":[{"col":0,"row":0,"raw":"1","fmt":null},{"col":1,"row":0,"raw":"x","fmt":"text"}]}]}})"},
    {action::SetCell{0, "S", 1, 2, "=A1*2", std::nullopt},
     R"({"SetCell":{"sheet":0,"sheet_id":"S","col":1,"row":2,"raw":"=A1*2","fmt":null}})"},
    {action::SetFormat{1, "S", 4294967295u, 0, "currency:EUR"},
     R"({"SetFormat":{"sheet":1,"sheet_id":"S","col":4294967295,"row":0,"fmt":"currency:EUR"}})"},
    {action::SetCells{2, "S", {}}, R"({"SetCells":{"sheet":2,"sheet_id":"S","cells":[]}})"},
    {action::SetFormats{0, "S", {{3, 4, "percent"}}},
     R"({"SetFormats":{"sheet":0,"sheet_id":"S","cells":[{"col":3,"row":4,"fmt":"percent"}]}})"},
    {action::AddSheet{"Q1 \"plan\"", "N"},
     R"({"AddSheet":{"name":"Q1 \"plan\"","new_sheet_id":"N"}})"},
    {action::InsertSheet{18446744073709551615ull, "B", std::nullopt, "New", "N"},
     R"({"InsertSheet":{"at":18446744073709551615,"before_sheet_id":"B","after_sheet_id":null,"name":"New","new_sheet_id":"N"}})"},
    {action::DeleteSheet{3, "S"}, R"({"DeleteSheet":{"idx":3,"sheet_id":"S"}})"},
    {action::RenameSheet{0, "S", "Ünïcode/€"},
     R"({"RenameSheet":{"idx":0,"sheet_id":"S","name":"Ünïcode/€"}})"},
    {action::MoveSheet{0, "S", 2, std::nullopt, "A"},
     R"({"MoveSheet":{"from":0,"sheet_id":"S","to":2,"before_sheet_id":null,"after_sheet_id":"A"}})"},
    {action::DuplicateSheet{1, "S", "N"},
     R"({"DuplicateSheet":{"idx":1,"sheet_id":"S","new_sheet_id":"N"}})"},
    {action::SetSheetColor{1, "S", 5}, R"({"SetSheetColor":{"idx":1,"sheet_id":"S","color":5}})"},
    {action::InsertRow{0, "S", 4}, R"({"InsertRow":{"sheet":0,"sheet_id":"S","at":4}})"},
    {action::DeleteRow{0, "S", 0}, R"({"DeleteRow":{"sheet":0,"sheet_id":"S","at":0}})"},
    {action::InsertColumn{0, "S", 2}, R"({"InsertColumn":{"sheet":0,"sheet_id":"S","at":2}})"},
    {action::DeleteColumn{0, "S", 16383},
     R"({"DeleteColumn":{"sheet":0,"sheet_id":"S","at":16383}})"},
    {action::SetDocSettings{Currency::EUR, std::nullopt, std::nullopt},
     R"({"SetDocSettings":{"currency":"EUR","date_format":null,"time_format":null}})"},
    {action::PutChart{0, "S", "C", "Sales", "line", 0, 0, 2, 9},
     R"({"PutChart":{"sheet":0,"sheet_id":"S","chart_id":"C","title":"Sales","kind":"line","c0":0,"r0":0,"c1":2,"r1":9}})"},
    {action::DeleteChart{0, "S", "C"},
     R"({"DeleteChart":{"sheet":0,"sheet_id":"S","chart_id":"C"}})"},
    {action::PutComment{0, "S", "M", 1, 1, 1, 1, "You", "line\nbreak\ttab\x01"},
     R"({"PutComment":{"sheet":0,"sheet_id":"S","comment_id":"M","c0":1,"r0":1,"c1":1,"r1":1,"author":"You","body":"line\nbreak\ttab\u0001"}})"},
    {action::ReplyComment{0, "S", "M", "R", "You", "ok\\"},
     R"({"ReplyComment":{"sheet":0,"sheet_id":"S","comment_id":"M","reply_id":"R","author":"You","body":"ok\\"}})"},
    {action::EditComment{0, "S", "M", "new"},
     R"({"EditComment":{"sheet":0,"sheet_id":"S","comment_id":"M","body":"new"}})"},
    {action::DeleteComment{0, "S", "M"},
     R"({"DeleteComment":{"sheet":0,"sheet_id":"S","comment_id":"M"}})"},
    {action::SetCommentResolved{0, "S", "M", true},
     R"({"SetCommentResolved":{"sheet":0,"sheet_id":"S","comment_id":"M","resolved":true}})"},
};

// Unit operations encode as a bare string; all others encode as a single-key object holding their
// fields.
const FormRow<QuilloOperation> kOperationForms[] = {
    {operation::ImportCsv{std::nullopt}, R"({"ImportCsv":{"path":null}})"},
    {operation::ImportXlsx{"/tmp/a b.xlsx"}, R"({"ImportXlsx":{"path":"/tmp/a b.xlsx"}})"},
    {operation::ImportOds{std::nullopt}, R"({"ImportOds":{"path":null}})"},
    {operation::ExportCsv{"out.csv"}, R"({"ExportCsv":{"path":"out.csv"}})"},
    {operation::ExportXlsx{std::nullopt}, R"({"ExportXlsx":{"path":null}})"},
    {operation::ExportOds{"x.ods"}, R"({"ExportOds":{"path":"x.ods"}})"},
    {operation::OpenCommandPalette{}, R"("OpenCommandPalette")"},
    {operation::GoToCell{"B12"}, R"({"GoToCell":{"reference":"B12"}})"},
    {operation::ToggleFormulaView{}, R"("ToggleFormulaView")"},
    {operation::RevealSheet{"S"}, R"({"RevealSheet":{"sheet_id":"S"}})"},
    {operation::RevealCell{"S", 3, 4}, R"({"RevealCell":{"sheet_id":"S","col":3,"row":4}})"},
};

// The size check makes every alternative need a row, and the index check ties row i to alternative
// i.
TEST(JsonForms, EveryActionVariantEncodesToItsExactBytesAndBack) {
  ASSERT_EQ(std::size(kActionForms), std::variant_size_v<QuilloAction::Value>);
  for (std::size_t i = 0; i < std::size(kActionForms); ++i) {
    const auto& [value, json] = kActionForms[i];
    ASSERT_EQ(value.index(), i) << "rows follow the declaration order";
    auto encoded = encode_action_payload(std::string(kActionKind), value);
    ASSERT_TRUE(encoded.has_value()) << json;
    EXPECT_EQ(encoded->kind, "quillo.action");
    EXPECT_EQ(encoded->payload_text(), json);
    auto back = read_quillo_action(encoded->payload);
    // gtest evaluates the streamed message only when the assertion fails, so error() is read only
    // when there is no value.
    ASSERT_TRUE(back.has_value()) << json << ": " << back.error().message;
    // debug_text is rendered only on failure, to show which field differs.
    EXPECT_EQ(*back, value) << debug_text(*back);
  }
}

// Operations are written under kOperationKind and read with read_quillo_operation; the round trip
// is otherwise the same as for actions.
TEST(JsonForms, EveryOperationVariantEncodesToItsExactBytesAndBack) {
  ASSERT_EQ(std::size(kOperationForms), std::variant_size_v<QuilloOperation::Value>);
  for (std::size_t i = 0; i < std::size(kOperationForms); ++i) {
    const auto& [value, json] = kOperationForms[i];
    ASSERT_EQ(value.index(), i);
    auto encoded = encode_action_payload(std::string(kOperationKind), value);
    ASSERT_TRUE(encoded.has_value()) << json;
    EXPECT_EQ(encoded->payload_text(), json);
    auto back = read_quillo_operation(encoded->payload);
    ASSERT_TRUE(back.has_value()) << json << ": " << back.error().message;
    EXPECT_EQ(*back, value) << debug_text(*back);
  }
}

// A lone 0xFF byte must come back as an Encode error whose text mentions UTF-8, not stop the
// process.
TEST(JsonForms, InvalidUtf8IsAnEncodeErrorNotAnAbort) {
  const QuilloAction bad = action::RenameSheet{0, "S", "bad \xFF name"};
  auto encoded = encode_action_payload(std::string(kActionKind), bad);
  ASSERT_FALSE(encoded.has_value());
  EXPECT_EQ(encoded.error().kind(), ActionError::Kind::Encode);
  EXPECT_NE(encoded.error().display_text().find("UTF-8"), std::string::npos);

  // A truncated two-byte sequence at the end of a path is refused the same way.
  const QuilloOperation bad_path = operation::ExportCsv{"\xC3"};
  EXPECT_FALSE(encode_action_payload(std::string(kOperationKind), bad_path).has_value());
}

// Accepted forms beside the canonical ones.
TEST(JsonReading, AcceptsTheLenientFormsOfTheWireFormat) {
  // Each row must read back to its expected value even though it is not the canonical byte form.
  struct Row {
    const char* json;
    QuilloAction expected;
  };
  const Row rows[] = {
      // Members in any order, unknown members skipped (whatever their value), white space.
      {" {\"SetCell\" : {\"raw\":\"x\",\"extra\":[1,{\"a\":[]}],\"row\":2,\"col\":1,"
       "\"sheet_id\":\"S\",\"sheet\":0}}\n",
       action::SetCell{0, "S", 1, 2, "x", std::nullopt}},
      // The array form, optional fields present as null.
      {R"({"SetCell":[0,"S",1,2,"x",null]})", action::SetCell{0, "S", 1, 2, "x", std::nullopt}},
      {R"({"SetDocSettings":{}})", action::SetDocSettings{}},
      {R"({"SetDocSettings":{"currency":{"USD":null},"time_format":"H12"}})",
       action::SetDocSettings{Currency::USD, std::nullopt, TimeStyle::H12}},
      {R"({"SetCell":{"sheet":0,"sheet_id":"S","col":4294967295,"row":0,"raw":"\u00e9\ud83d\ude00"}})",
       action::SetCell{0, "S", 4294967295u, 0, "é😀", std::nullopt}},
      {R"({"ImportSheets":{"sheets":[["N","I",[[0,0,"1",null]]]]}})",
       action::ImportSheets{{{"N", "I", {{0, 0, "1", std::nullopt}}}}}},
  };
  for (const Row& row : rows) {
    auto read = read_quillo_action(bytes(row.json));
    ASSERT_TRUE(read.has_value()) << row.json << ": " << read.error().message;
    EXPECT_EQ(*read, row.expected) << row.json;
  }

  // A unit operation reads both as a bare string and as an object whose value is null.
  for (const char* json : {R"("ToggleFormulaView")", R"({"ToggleFormulaView":null})"}) {
    auto read = read_quillo_operation(bytes(json));
    ASSERT_TRUE(read.has_value()) << json;
    EXPECT_EQ(*read, QuilloOperation(operation::ToggleFormulaView{}));
  }
}

// The list an unknown-variant message names; it follows declaration order, the same order as
// kActionForms.
const char* const kActionNames =
    "one of `ImportSheets`, `SetCell`, `SetFormat`, `SetCells`, `SetFormats`, `AddSheet`, "
    "`InsertSheet`, `DeleteSheet`, `RenameSheet`, `MoveSheet`, `DuplicateSheet`, "
    "`SetSheetColor`, `InsertRow`, `DeleteRow`, `InsertColumn`, `DeleteColumn`, "
    "`SetDocSettings`, `PutChart`, `DeleteChart`, `PutComment`, `ReplyComment`, "
    "`EditComment`, `DeleteComment`, `SetCommentResolved`";

// Columns are 1-based and point at the byte where reading failed. Example: in {"SetCell":{}} the
// inner '}' is byte 13, where `sheet` is found missing. An empty input reports column 0. Variant
// names are case-sensitive, and a second top-level member is refused. Bare numbers, arrays, null
// and {} are not action forms.
TEST(JsonReading, MalformedActionsGiveExactMessages) {
  using K = JsonErrorKind;
  struct Row {
    std::string json;
    K kind;
    std::string message;
  };
  // The col value starts at column 44. Integer errors point just past the literal (46 for "-1", 54
  // for "4294967296"), while a string's column is its closing quote. Negative or too-large
  // integers are InvalidValue, while fractions, exponents and strings are InvalidType.
  const std::string set_cell = R"({"SetCell":{"sheet":0,"sheet_id":"S","col":)";
  const Row rows[] = {
      {"", K::EndOfInput, "EOF while parsing a value at line 1 column 0"},
      {R"({"SetCell":{"sheet":0)", K::EndOfInput, "EOF while parsing a value at line 1 column 21"},
      {R"("Nope")", K::UnknownVariant,
       std::string("unknown variant `Nope`, expected ") + kActionNames + " at line 1 column 6"},
      {R"({"setcell":{}})", K::UnknownVariant,
       std::string("unknown variant `setcell`, expected ") + kActionNames + " at line 1 column 10"},
      {R"("SetCell")", K::InvalidType,
       "invalid type: unit variant, expected struct variant at line 1 column 9"},
      {"12", K::ExpectedValue, "expected value at line 1 column 2"},
      {"[]", K::ExpectedValue, "expected value at line 1 column 1"},
      {"null", K::ExpectedValue, "expected value at line 1 column 4"},
      {"{}", K::ExpectedValue, "expected value at line 1 column 2"},
      {R"({"DeleteSheet":{"idx":0,"sheet_id":"S"},"AddSheet":{}})", K::ExpectedValue,
       "expected value at line 1 column 50"},
      {R"({"DeleteSheet":{"idx":0,"sheet_id":"S"}} {})", K::TrailingCharacters,
       "trailing characters at line 1 column 42"},
      {R"({"SetCell":{}})", K::MissingField, "missing field `sheet` at line 1 column 13"},
      {R"({"SetCell":{"sheet":0,"sheet_id":"S","col":1,"row":2}})", K::MissingField,
       "missing field `raw` at line 1 column 53"},
      {R"({"SetCell":{"fmt":null,"fmt":null}})", K::DuplicateField,
       "duplicate field `fmt` at line 1 column 28"},
      {R"({"SetCell":[0,"S",1,2,"x"]})", K::InvalidLength,
       "invalid length 5, expected struct variant QuilloAction::SetCell with 6 elements at line "
       "1 column 26"},
      {R"({"ImportSheets":[]})", K::InvalidLength,
       "invalid length 0, expected struct variant QuilloAction::ImportSheets with 1 element at "
       "line 1 column 18"},
      {R"({"SetCells":[0,"S",[[0,0]]]})", K::InvalidLength,
       "invalid length 2, expected struct CellWrite with 4 elements at line 1 column 25"},
      {R"({"SetCell":[0,"S",1,2,"x",null,7]})", K::TrailingCharacters,
       "trailing characters at line 1 column 33"},
      {R"({"SetCell":[0,"S",1,2,"x",null,]})", K::TrailingComma,
       "trailing comma at line 1 column 32"},
      {R"({"SetCell":"x"})", K::InvalidType,
       "invalid type: string \"x\", expected struct variant QuilloAction::SetCell at line 1 "
       "column 14"},
      {set_cell + "-1}}", K::InvalidValue,
       "invalid value: integer `-1`, expected u32 at line 1 column 46"},
      {set_cell + "4294967296}}", K::InvalidValue,
       "invalid value: integer `4294967296`, expected u32 at line 1 column 54"},
      {set_cell + "1.5}}", K::InvalidType,
       "invalid type: floating point `1.5`, expected u32 at line 1 column 47"},
      {set_cell + "1e2}}", K::InvalidType,
       "invalid type: floating point `1e2`, expected u32 at line 1 column 47"},
      {set_cell + "\"1\"}}", K::InvalidType,
       "invalid type: string \"1\", expected u32 at line 1 column 46"},
      {R"({"DeleteSheet":{"idx":18446744073709551616,"sheet_id":"S"}})", K::InvalidType,
       "invalid type: floating point `18446744073709551616`, expected u64 at line 1 column 43"},
      {R"({"DeleteSheet":{"idx":0,"sheet_id":7}})", K::InvalidType,
       "invalid type: integer `7`, expected a string at line 1 column 37"},
      {R"({"SetCommentResolved":[0,"S","M","yes"]})", K::InvalidType,
       "invalid type: string \"yes\", expected a boolean at line 1 column 38"},
      {R"({"SetCells":{"sheet":0,"sheet_id":"S","cells":{}}})", K::InvalidType,
       "invalid type: map, expected a sequence at line 1 column 47"},
      {R"({"SetDocSettings":{"currency":"usd"}})", K::UnknownVariant,
       "unknown variant `usd`, expected one of `USD`, `EUR`, `GBP`, `JPY`, `CHF`, `CAD`, `AUD`, "
       "`CNY`, `INR` at line 1 column 35"},
      {R"({"SetDocSettings":{"time_format":"h24"}})", K::UnknownVariant,
       "unknown variant `h24`, expected `H24` or `H12` at line 1 column 38"},
      {R"({"SetDocSettings":{"date_format":{"US":1}}})", K::InvalidType,
       "invalid type: integer `1`, expected unit at line 1 column 41"},
      {R"({"SetCell":{"sheet":0,"sheet_id":"S\x"}})", K::InvalidEscape,
       "invalid escape at line 1 column 37"},
      {R"({"SetCell":{"sheet":1.}})", K::InvalidNumber, "invalid number at line 1 column 23"},
      {R"({"SetCell":{"sheet":01}})", K::Syntax,
       "unexpected number literal; expected '}' at line 1 column 23"},
  };
  // Both the message text and the error kind must match for each row.
  for (const Row& row : rows) {
    auto read = read_quillo_action(bytes(row.json));
    ASSERT_FALSE(read.has_value()) << row.json;
    EXPECT_EQ(read.error().message, row.message) << row.json;
    EXPECT_EQ(read.error().kind, row.kind) << row.json;
  }
}

// Operation readers follow the same rules: a struct variant cannot be a bare string, positional
// arrays need the exact field count, and keys may not repeat.
TEST(JsonReading, MalformedOperationsGiveExactMessages) {
  struct Row {
    const char* json;
    const char* message;
  };
  const Row rows[] = {
      {R"({"ToggleFormulaView":{}})", "invalid type: map, expected unit at line 1 column 22"},
      {R"("GoToCell")", "invalid type: unit variant, expected struct variant at line 1 column 10"},
      {R"({"GoToCell":[]})",
       "invalid length 0, expected struct variant QuilloOperation::GoToCell with 1 element at "
       "line 1 column 14"},
      {R"({"RevealCell":["S",1]})",
       "invalid length 2, expected struct variant QuilloOperation::RevealCell with 3 elements at "
       "line 1 column 21"},
      {R"({"ImportCsv":{"path":null,"path":"x"}})", "duplicate field `path` at line 1 column 32"},
  };
  for (const Row& row : rows) {
    auto read = read_quillo_operation(bytes(row.json));
    ASSERT_FALSE(read.has_value()) << row.json;
    EXPECT_EQ(read.error().message, row.message) << row.json;
  }
}

// The two enclosing objects count toward the budget: with 125 arrays 127 containers are open and
// reading passes, while 126 arrays make 128 and give RecursionLimit.
TEST(JsonReading, NestingIsBoundedAt127OpenContainers) {
  // Inside an ignored member, so only the depth budget can refuse it.
  auto nested = [](std::size_t arrays) {
    return R"({"DeleteSheet":{"idx":0,"sheet_id":"S","x":)" + std::string(arrays, '[') +
           std::string(arrays, ']') + "}}";
  };
  EXPECT_TRUE(read_quillo_action(bytes(nested(125))).has_value());  // 2 + 125 = 127 open
  auto deep = read_quillo_action(bytes(nested(126)));
  ASSERT_FALSE(deep.has_value());
  EXPECT_EQ(deep.error().kind, JsonErrorKind::RecursionLimit);

  // Far deeper input stops at the budget without recursing or allocating per level.
  auto very_deep = read_quillo_action(bytes(std::string(1'000'000, '[')));
  ASSERT_FALSE(very_deep.has_value());
  EXPECT_EQ(very_deep.error().kind, JsonErrorKind::ExpectedValue);
  auto very_deep_member =
      read_quillo_action(bytes(R"({"DeleteSheet":{"x":)" + std::string(1'000'000, '{')));
  ASSERT_FALSE(very_deep_member.has_value());
  EXPECT_EQ(very_deep_member.error().kind, JsonErrorKind::Syntax);  // keys must be strings
  auto very_deep_arrays =
      read_quillo_action(bytes(R"({"DeleteSheet":{"x":)" + std::string(1'000'000, '[')));
  ASSERT_FALSE(very_deep_arrays.has_value());
  EXPECT_EQ(very_deep_arrays.error().kind, JsonErrorKind::RecursionLimit);
}

// Fields print by name in declaration order. Strings are quoted with escapes, and optionals print
// as Some(...) or None. Enum values use their own names, such as Iso, and unit operations print as
// a bare name.
TEST(DebugText, NamesEveryFieldInOrder) {
  EXPECT_EQ(
      debug_text(QuilloAction(action::SetCell{0, "S", 1, 2, "=\"a\"", "general"})),
      R"(SetCell { sheet: 0, sheet_id: "S", col: 1, row: 2, raw: "=\"a\"", fmt: Some("general") })");
  EXPECT_EQ(debug_text(
                QuilloAction(action::SetDocSettings{std::nullopt, DateStyle::ISO, TimeStyle::H12})),
            "SetDocSettings { currency: None, date_format: Some(Iso), time_format: Some(H12) }");
  EXPECT_EQ(debug_text(QuilloOperation(operation::OpenCommandPalette{})), "OpenCommandPalette");
  // Nested records print in the same style inside brackets, so vectors of CellWrite show each
  // element's fields.
  EXPECT_EQ(
      debug_text(ImportedSheet{"N", "I", {{0, 1, "x", std::nullopt}}}),
      R"(ImportedSheet { name: "N", sheet_id: "I", cells: [CellWrite { col: 0, row: 1, raw: "x", fmt: None }] })");
}

}  // namespace
}  // namespace quillo
