/*
 * Checks the action specs that turn typed or absent text arguments into encoded payloads. Each
 * spec is tested for its input metadata, operation kind, policy, destructive mark and the payload
 * its handler produces. Helpers decode a payload through the JSON readers and compare it with the
 * expected action or operation, falling back to a fixed value when reading fails so the comparison
 * can still run. The tests cover path operations, value handlers that parse text, builders that
 * draw fresh identities, constant specs, and text that cannot be encoded.
 */
#include <gtest/gtest.h>

#include "actions/action_json_reader.h"
#include "actions/action_specs.h"
#include "runtime/actions/params.h"

namespace quillo {
namespace {

using zarn::actions::ActionArgs;
using zarn::actions::ActionInput;

// Requires the "quillo.action" kind and a readable payload. A read failure is recorded with the
// payload text, and the comparison then runs against a placeholder SetDocSettings.
QuilloAction action_of(const EncodedAction& encoded) {
  EXPECT_EQ(encoded.kind, "quillo.action");
  auto read = read_quillo_action(encoded.payload);
  EXPECT_TRUE(read.has_value()) << encoded.payload_text();
  return read ? *read : QuilloAction(action::SetDocSettings{});
}

// Mirrors action_of for the "quillo.operation" kind, with OpenCommandPalette as the placeholder.
QuilloOperation operation_of(const EncodedAction& encoded) {
  EXPECT_EQ(encoded.kind, "quillo.operation");
  auto read = read_quillo_operation(encoded.payload);
  EXPECT_TRUE(read.has_value()) << encoded.payload_text();
  return read ? *read : QuilloOperation(operation::OpenCommandPalette{});
}

// Wraps the text as the "value" argument that the value-driven handlers read.
ActionArgs value(std::string text) {
  return ActionArgs().set_text("value", std::move(text));
}

TEST(ActionSpecs, PathOperationsKeepTheTextUnlessBlank) {
  // Of the two descriptive strings only the second becomes the input's description. The input is
  // keyed "path", and the spec is a deferred effect that returns an outcome with document flag 0.
  const auto action_spec =
      build_path_operation_spec("import-csv", "Import CSV", "path (omit…)", OperationKind::Effect,
                                "quillo.operation", {"ignored", "Direct spreadsheet path"}, 0);
  EXPECT_EQ(action_spec.input(), (ActionInput{"path", "Direct spreadsheet path", "path (omit…)"}));
  EXPECT_EQ(action_spec.operation_kind(), OperationKind::Effect);
  EXPECT_EQ(action_spec.policy().execution, zarn::actions::Execution::Deferred);
  EXPECT_EQ(action_spec.policy().returns, zarn::actions::Returns::Outcome);
  EXPECT_EQ(action_spec.document_action_flag(), 0);

  // An absent path and an all-space path both give ImportCsv with no path; any other text is kept
  // as typed, spaces included.
  EXPECT_EQ(operation_of(action_spec.invoke({})), QuilloOperation(operation::ImportCsv{}));
  EXPECT_EQ(operation_of(action_spec.invoke(ActionArgs().set_text("path", "   "))),
            QuilloOperation(operation::ImportCsv{}));
  EXPECT_EQ(operation_of(action_spec.invoke(ActionArgs().set_text("path", " /a b.csv "))),
            QuilloOperation(operation::ImportCsv{" /a b.csv "}));

  const QuilloOperation by_variant[] = {operation::ImportCsv{"p"},  operation::ImportXlsx{"p"},
                                        operation::ImportOds{"p"},  operation::ExportCsv{"p"},
                                        operation::ExportXlsx{"p"}, operation::ExportOds{"p"},
                                        operation::ExportOds{"p"}};
  // Variant numbers 0 to 6 map in order onto the expected operations, with 5 and 6 both expecting
  // ExportOds.
  for (std::uint8_t v = 0; v < 7; ++v) {
    EXPECT_EQ(operation_of(encode_path_operation(v, "p")), by_variant[v]) << int{v};
  }
}

TEST(ActionSpecs, ValueHandlersReadTheirText) {
  struct Row {
    ActionSpec action_spec;
    std::string text;
    QuilloAction expected;
  };
  const auto rename =
      build_rename_sheet_spec("rename", "Rename sheet", "Name", "sheet name…", false, "S", 2);
  const auto row = build_insert_row_spec("insert-row", "Insert row above…", "Row",
                                         "1-based row number (e.g. 5)", false, "S", 2);
  const auto column = build_insert_column_spec("insert-column", "Insert column left…", "Column",
                                               "column letter (e.g. C)", false, "S", 2);
  const auto edit =
      build_edit_comment_spec("edit", "Edit comment", "Comment", "comment…", false, "S", "M", 2);
  const auto chart = build_edit_chart_spec("edit", "Edit chart", "Title | type | source range",
                                           "Current: T | line | A1:B2", false, "S", "K", 2);
  // Rename trims spaces, including the no-break space U+00A0. Rows are one-based and stored
  // zero-based, so "5" gives 4; zero, blank, non-numeric, negative and above-32-bit text give 0,
  // while 4294967295 gives 4294967294. Column letters ignore case, so "c" gives 2 and "xfd" 16383,
  // and a cell reference such as C3 gives 0. Chart text lowercases the kind and orders B2:A1 into
  // columns 0..1 and rows 0..1.
  const Row rows[] = {
      {rename, "  Budget \u00a0", action::RenameSheet{2, "S", "Budget"}},
      {rename, " ", action::RenameSheet{2, "S", ""}},  // refused later, not here
      {row, "5", action::InsertRow{2, "S", 4}},
      {row, " 7 ", action::InsertRow{2, "S", 6}},
      {row, "0", action::InsertRow{2, "S", 0}},
      {row, "", action::InsertRow{2, "S", 0}},
      {row, "x", action::InsertRow{2, "S", 0}},
      {row, "-2", action::InsertRow{2, "S", 0}},
      {row, "4294967296", action::InsertRow{2, "S", 0}},
      {row, "4294967295", action::InsertRow{2, "S", 4294967294u}},
      {column, "c", action::InsertColumn{2, "S", 2}},
      {column, "C", action::InsertColumn{2, "S", 2}},
      {column, "xfd", action::InsertColumn{2, "S", 16383}},
      {column, "C3", action::InsertColumn{2, "S", 0}},
      {column, "", action::InsertColumn{2, "S", 0}},
      {edit, " new text ", action::EditComment{2, "S", "M", "new text"}},
      {chart, "Sales | Column | B2:A1",
       action::PutChart{2, "S", "K", "Sales", "column", 0, 0, 1, 1}},
      {chart, "nonsense", action::PutChart{2, "S", "K", "", "invalid", 1, 1, 0, 0}},
  };
  // Each spec is invoked with the row's text as its "value" argument, and the decoded action is
  // compared with the expected one.
  for (const Row& r : rows) {
    EXPECT_EQ(action_of(r.action_spec.invoke(value(r.text))), r.expected)
        << r.action_spec.id() << " " << r.text;
    // Every value handler is a document action with flag 1, and none is marked destructive.
    EXPECT_EQ(r.action_spec.operation_kind(), OperationKind::Document);
    EXPECT_EQ(r.action_spec.document_action_flag(), 1);
    EXPECT_FALSE(r.action_spec.is_destructive());
  }
  EXPECT_EQ(rename.input(), (ActionInput{"value", "Name", "sheet name…"}));
  // Absent reads as the empty text.
  EXPECT_EQ(action_of(row.invoke({})), QuilloAction(action::InsertRow{2, "S", 0}));
}

TEST(ActionSpecs, NewSheetAndReplyDrawFreshIdentities) {
  const auto action_spec =
      build_new_sheet_spec("new-sheet", "New sheet", "Name", "sheet name…", false, 3);
  const auto blank = action_of(action_spec.invoke(value("  ")));
  // A blank name becomes "Sheet" plus one more than the count passed in, so 3 gives Sheet4; the
  // new identity has the 36 characters of a UUID.
  EXPECT_EQ(blank.get_if<action::AddSheet>()->name, "Sheet4");
  EXPECT_EQ(blank.get_if<action::AddSheet>()->new_sheet_id.size(), 36u);
  const auto named = action_of(action_spec.invoke(value(" Plan ")));
  EXPECT_EQ(named.get_if<action::AddSheet>()->name, "Plan");
  // Each invocation draws its own identity, so the named sheet's identity differs from the blank
  // one's.
  EXPECT_NE(named.get_if<action::AddSheet>()->new_sheet_id,
            blank.get_if<action::AddSheet>()->new_sheet_id);

  const auto reply =
      build_reply_comment_spec("reply", "Reply to comment", "Reply", "reply…", false, "S", "M", 1);
  const auto replied = action_of(reply.invoke(value("  thanks  ")));
  const auto* r = replied.get_if<action::ReplyComment>();
  ASSERT_NE(r, nullptr);
  // Replies are authored as "You", the body is trimmed, and the reply gets its own 36-character
  // identity.
  EXPECT_EQ(r->author, "You");
  EXPECT_EQ(r->body, "thanks");
  EXPECT_EQ(r->comment_id, "M");
  EXPECT_EQ(r->reply_id.size(), 36u);
}

TEST(ActionSpecs, ConstantSpecsAndTheirMarks) {
  const auto del = quillo_action_spec("delete", "Delete sheet", action::DeleteSheet{1, "S"});
  // Deleting a sheet is marked destructive while deleting a row is not.
  EXPECT_TRUE(del.is_destructive());
  EXPECT_EQ(del.operation_kind(), OperationKind::Document);
  EXPECT_EQ(action_of(del.invoke({})), QuilloAction(action::DeleteSheet{1, "S"}));
  EXPECT_FALSE(quillo_action_spec("delete-row", "Delete row", action::DeleteRow{0, "S", 1})
                   .is_destructive());

  const auto open =
      quillo_operation_spec("open", "Open sheet", OperationKind::View, operation::RevealSheet{"S"});
  EXPECT_FALSE(open.is_destructive());
  EXPECT_EQ(operation_of(open.invoke({})), QuilloOperation(operation::RevealSheet{"S"}));
  // An ExportXlsx effect is marked destructive, while an ImportXlsx effect is not.
  EXPECT_TRUE(quillo_operation_spec("x", "x", OperationKind::Effect, operation::ExportXlsx{})
                  .is_destructive());
  EXPECT_FALSE(quillo_operation_spec("x", "x", OperationKind::Effect, operation::ImportXlsx{})
                   .is_destructive());

  const auto command = encode_quillo_action_command("insert-row-active", "Insert row above",
                                                    action::InsertRow{0, "S", 3});
  EXPECT_EQ(command.document_action_flag(), 1);
  // A command encodes its fixed action and ignores whatever argument it is invoked with.
  EXPECT_EQ(action_of(command.invoke(value("ignored"))),
            QuilloAction(action::InsertRow{0, "S", 3}));

  const auto go = build_go_to_cell_spec("go-to-cell", "Go to cell…", "Cell reference", "e.g. B12",
                                        OperationKind::View);
  EXPECT_EQ(go.operation_kind(), OperationKind::View);
  // The cell reference is passed through untrimmed, and absent text gives an empty reference.
  EXPECT_EQ(operation_of(go.invoke(value(" B12 "))), QuilloOperation(operation::GoToCell{" B12 "}));
  EXPECT_EQ(operation_of(go.invoke({})), QuilloOperation(operation::GoToCell{""}));

  auto toggle =
      build_encoded_operation_spec("toggle-formula-view", "Show formulas", OperationKind::View,
                                   "quillo.operation", operation::ToggleFormulaView{});
  ASSERT_TRUE(toggle.has_value());
  // A variant with no fields encodes as a bare JSON string holding its name.
  EXPECT_EQ(toggle->invoke({}).payload_text(), "\"ToggleFormulaView\"");
}

// Text from outside may be malformed; no handler or builder may stop the program over it.
TEST(ActionSpecs, UnencodableTextFallsBackToTheRefusedEmptyPayload) {
  const auto rename = build_rename_sheet_spec("rename", "Rename", "Name", "", false, "S", 0);
  // Invalid UTF-8 in the value makes the handler return the shared empty payload "{}", which the
  // reader refuses, instead of failing.
  const auto encoded = rename.invoke(value("bad \xFF"));
  EXPECT_EQ(encoded, empty_quillo_action_payload());
  EXPECT_EQ(encoded.payload_text(), "{}");
  EXPECT_FALSE(read_quillo_action(encoded.payload).has_value());

  // A path operation with a truncated multi-byte sequence keeps its kind, but its payload cannot
  // be read back.
  const auto path = encode_path_operation(3, "\xC3");
  EXPECT_EQ(path.kind, "quillo.operation");
  EXPECT_FALSE(read_quillo_operation(path.payload).has_value());
  EXPECT_EQ(go_to_cell_handler("\xE2\x82").payload_text(), "{}");

  // A builder given an unencodable fixed action returns no spec. A command instead waits until it
  // is invoked and then returns the empty payload.
  EXPECT_FALSE(
      build_encoded_action_spec("x", "x", "quillo.action", action::RenameSheet{0, "S", "\xFF"})
          .has_value());
  const auto command = encode_quillo_action_command("x", "x", action::RenameSheet{0, "S", "\xFF"});
  EXPECT_EQ(command.invoke({}), empty_quillo_action_payload());
}

}  // namespace
}  // namespace quillo
