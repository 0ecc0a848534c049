/*
 * Runs action validation as a table against the two-sheet fixture. Each case names an action and
 * the exact refusal expected, and an empty refusal means the action must apply. The cases cover
 * sheet identities and insertion anchors, sheet-name rules including bidirectional controls,
 * import counts and sizes, cell bounds and formats, batch limits, row and column positions, and
 * chart and comment payloads. Every case runs on a fresh workbook, and a refused one must leave no
 * pending operation and the same heads. Separate tests cover moving the lone sheet and the
 * standalone text checks.
 */
#include "actions/action_validation.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "doc/doc_cells.h"
#include "doc/doc_charts.h"
#include "workbook_fixture.h"

namespace quillo::testing {
namespace {

using A = QuilloAction;

// Builds a cell write with input "x" and no format unless told otherwise.
CellWrite cell(std::uint32_t col, std::uint32_t row, std::string raw = "x",
               std::optional<std::string> fmt = std::nullopt) {
  return {col, row, std::move(raw), std::move(fmt)};
}

// Lays cells along rows of 16384 columns and wraps to the next row, so 65536 cells fill four rows
// completely.
std::vector<CellWrite> row_of_cells(std::size_t count, std::uint32_t row = 0) {
  std::vector<CellWrite> cells;
  for (std::size_t i = 0; i < count; ++i)
    cells.push_back(
        cell(static_cast<std::uint32_t>(i % 16384), row + static_cast<std::uint32_t>(i / 16384)));
  return cells;
}

// Each sheet gets a UUID-shaped identity built from its one-based index in hex, so identities
// within one import never repeat.
std::vector<ImportedSheet> imported(std::size_t count) {
  std::vector<ImportedSheet> sheets;
  for (std::size_t i = 0; i < count; ++i) {
    sheets.push_back({"Imported", fmt::format("{:08x}-0000-4000-8000-000000000000", i + 1), {}});
  }
  return sheets;
}

// A chart on kSheetA with identity kFresh, covering rows 0 to 1 and columns c0 to c1.
A::PutChart chart(std::string title, std::string kind, std::uint32_t c0 = 0, std::uint32_t c1 = 1) {
  return {0, kSheetA, kFresh, std::move(title), std::move(kind), c0, 0, c1, 1};
}

// A comment on kSheetA with identity kFresh, covering columns and rows 0 to 1.
A::PutComment comment(std::string author, std::string body) {
  return {0, kSheetA, kFresh, 0, 0, 1, 1, std::move(author), std::move(body)};
}

struct Case {
  std::string name;
  QuilloAction action;
  std::string refusal;  // empty: the action passes
};

std::vector<Case> cases() {
  std::vector<Case> c;
  auto add = [&](std::string name, QuilloAction action, std::string refusal) {
    c.push_back({std::move(name), std::move(action), std::move(refusal)});
  };
  // Sheet identities.
  add("missing identity", A::SetCell{0, "", 0, 0, "x", {}}, "sheet identity is missing");
  // kFresh is not among the fixture's sheets, so the target is refused as stale.
  add("unknown identity", A::DeleteSheet{0, kFresh}, "sheet target no longer matches its identity");
  add("new id not a uuid", A::AddSheet{"New", "sheet-9"}, "new sheet identity is not a UUID");
  add("new id taken", A::AddSheet{"New", kSheetB}, "new sheet identity already exists");
  add("duplicate onto existing id", A::DuplicateSheet{0, kSheetA, kSheetA},
      "new sheet identity already exists");
  // Anchors.
  add("insert without anchors", A::InsertSheet{0, {}, {}, "New", kFresh},
      "sheet insertion anchor no longer matches");
  // With B to follow and A before it, the anchors match the fixture order; the reversed pair does
  // not.
  add("insert between non-neighbours", A::InsertSheet{0, kSheetA, kSheetB, "New", kFresh},
      "sheet insertion anchor no longer matches");
  add("insert between neighbours", A::InsertSheet{0, kSheetB, kSheetA, "New", kFresh}, "");
  add("insert after unknown", A::InsertSheet{0, {}, kFresh2, "New", kFresh},
      "sheet insertion anchor no longer matches");
  // A sheet cannot be placed before itself.
  add("move before itself", A::MoveSheet{0, kSheetA, 0, kSheetA, {}},
      "sheet insertion anchor no longer matches");
  // Sheet names.
  const std::string blank_name = "sheet name is empty, too long, or contains control characters";
  add("blank name", A::AddSheet{"  ", kFresh}, blank_name);
  add("name ends in line break", A::RenameSheet{0, kSheetA, "Name\n"}, blank_name);
  add("name with C1 control", A::RenameSheet{0, kSheetA, "a\xc2\x85"}, blank_name);
  // Bidirectional marks, embeddings, overrides and isolates would show a spoofed tab name.
  for (const char* bidi : {"\u200e", "\u200f", "\u202a", "\u202b", "\u202c", "\u202d", "\u202e",
                           "\u2066", "\u2067", "\u2068", "\u2069"}) {
    add(fmt::format("new sheet named with bidi control {}", bidi),
        A::AddSheet{std::string("x") + bidi + "1teehS", kFresh}, blank_name);
  }
  add("rename to right-to-left override", A::RenameSheet{0, kSheetA, "x\u202e1teehS"}, blank_name);
  add("insert named with an isolate", A::InsertSheet{0, kSheetB, kSheetA, "a\u2067b", kFresh},
      blank_name);
  // Right-to-left letters themselves are allowed; only the control characters are refused.
  add("name in Hebrew letters", A::AddSheet{"\u05d0\u05d1", kFresh}, "");
  // The limit counts characters, not bytes: 99 letters and a two-byte é make 100 characters in 101
  // bytes and pass.
  add("name of 101 chars", A::AddSheet{std::string(101, 'n'), kFresh}, blank_name);
  add("name of 100 chars", A::AddSheet{std::string(99, 'n') + "\xc3\xa9", kFresh}, "");
  add("spaced name", A::AddSheet{"  Spaced  ", kFresh}, "");
  // Both the identity and the name are empty, and the name refusal is the one reported.
  add("rename checks the name first", A::RenameSheet{0, "", ""}, blank_name);
  std::string letters;  // 32768 characters of two bytes each
  for (int i = 0; i < 32768; ++i) letters += "\u00e9";
  // Imports.
  add("import of none", A::ImportSheets{{}}, "an import must contain between one and 64 sheets");
  add("import of 65", A::ImportSheets{imported(65)},
      "an import must contain between one and 64 sheets");
  add("import of 64", A::ImportSheets{imported(64)}, "");
  {
    auto sheets = imported(1);
    sheets[0].name = "tab\there";
    add("import name", A::ImportSheets{sheets},
        "imported sheet name is empty, too long, or contains control characters");
    sheets[0].name = "x\u202e1teehS";
    add("import name with an override", A::ImportSheets{sheets},
        "imported sheet name is empty, too long, or contains control characters");
    sheets = imported(2);
    sheets[1].sheet_id = sheets[0].sheet_id;
    // Two sheets in one import may not share an identity, and neither may reuse one already in the
    // workbook.
    add("import reuses id", A::ImportSheets{sheets}, "an import reuses a sheet identity");
    sheets = imported(1);
    sheets[0].sheet_id = kSheetA;
    add("import onto existing id", A::ImportSheets{sheets}, "new sheet identity already exists");
    sheets = imported(2);
    // 65536 cells in the first sheet reach the import-wide limit exactly; one more cell in the
    // second sheet goes over it.
    sheets[0].cells = row_of_cells(65536);
    add("import of 65536 cells", A::ImportSheets{sheets}, "");
    sheets[1].cells = {cell(16384, 0)};  // the count is tested before the cell's own bounds
    add("import of 65537 cells", A::ImportSheets{sheets}, "an import has too many populated cells");
    sheets = imported(1);
    // Each of the 257 cells is within the 32768-character limit on its own, yet the import is
    // refused, so the total input across cells is bounded too.
    sheets[0].cells = row_of_cells(257);
    for (auto& entry : sheets[0].cells) entry.raw.assign(32768, 'b');
    add("import of too many bytes", A::ImportSheets{sheets}, "imported cell input is too large");
    sheets = imported(1);
    sheets[0].cells = {cell(0, 1048576)};
    add("import outside grid", A::ImportSheets{sheets},
        "imported cell is outside the workbook bounds");
    // A cell of 32769 bytes gives the bounds refusal, not a size refusal.
    sheets[0].cells = {cell(0, 0, std::string(32769, 'b'))};
    add("import cell too large", A::ImportSheets{sheets},
        "imported cell is outside the workbook bounds");
    sheets[0].cells = {cell(0, 0, letters)};
    add("import cell of 32768 letters", A::ImportSheets{sheets}, "");
    // Format names are case-sensitive: "General" is refused while "general" is accepted.
    sheets[0].cells = {cell(0, 0, "x", "General")};
    add("import format", A::ImportSheets{sheets}, "imported cell format is invalid");
    sheets[0].cells = {cell(0, 0), cell(0, 0)};
    add("import repeats a cell", A::ImportSheets{sheets},
        "an imported sheet contains the same cell more than once");
    // Out of row-major order: a repeat of any earlier cell is still found.
    sheets[0].cells = {cell(0, 0), cell(5, 0), cell(1, 2), cell(0, 1), cell(5, 0)};
    add("import repeats a cell out of order", A::ImportSheets{sheets},
        "an imported sheet contains the same cell more than once");
    // Cells do not have to be in row-major order to be accepted.
    sheets[0].cells = {cell(5, 0), cell(0, 0), cell(0, 1), cell(4, 0)};
    add("import out of order", A::ImportSheets{sheets}, "");
  }
  // Cells.
  add("cell outside grid", A::SetCell{0, kSheetA, 16384, 0, "x", {}},
      "cell coordinate is outside the workbook grid");
  // Cell input may be up to 32768 characters long.
  add("cell input 32768", A::SetCell{0, kSheetA, 0, 0, std::string(32768, 'x'), {}}, "");
  add("cell input 32769", A::SetCell{0, kSheetA, 0, 0, std::string(32769, 'x'), {}},
      "cell input is too large");
  // Characters, not bytes: 32768 letters of two bytes each fit, one more does not.
  add("cell input 32768 letters", A::SetCell{0, kSheetA, 0, 0, letters, {}}, "");
  add("cell input 32769 letters", A::SetCell{0, kSheetA, 0, 0, letters + "\u00e9", {}},
      "cell input is too large");
  add("cells input 32768 letters", A::SetCells{0, kSheetA, {{0, 0, letters, {}}}}, "");
  add("format general", A::SetFormat{0, kSheetA, 0, 0, "general"}, "");
  for (const char* fmt : {"General", "currency", "date:iso", ""}) {
    add(std::string("format ") + fmt, A::SetFormat{0, kSheetA, 0, 0, fmt},
        "cell format is invalid");
  }
  // 16384 cells, one full row, is the most a single batch action may hold.
  add("set cells of 16384", A::SetCells{0, kSheetA, row_of_cells(16384)}, "");
  {
    auto cells = row_of_cells(16384);
    cells.push_back(cell(99999, 99999999));  // the count is tested first
    add("set cells of 16385", A::SetCells{0, kSheetA, cells}, "too many cells in one action");
    std::vector<FormatWrite> formats;
    for (const auto& entry : cells) formats.push_back({entry.col, entry.row, "number"});
    add("set formats of 16385", A::SetFormats{0, kSheetA, formats}, "too many cells in one action");
    // Two identical coordinates, well within the limit, give the repeat refusal instead.
    formats.resize(2);
    formats[1] = formats[0];
    add("set formats repeats", A::SetFormats{0, kSheetA, formats},
        "the same cell appears more than once in one action");
  }
  add("set cells repeats", A::SetCells{0, kSheetA, {cell(1, 1), cell(1, 1)}},
      "the same cell appears more than once in one action");
  add("set cells bad format", A::SetCells{0, kSheetA, {cell(1, 1, "x", "percent:2")}},
      "cell format is invalid");
  add("set formats outside", A::SetFormats{0, kSheetA, {{0, 1048576, "number"}}},
      "cell coordinate is outside the workbook grid");
  // Sheet colour, rows and columns.
  add("color 5", A::SetSheetColor{0, kSheetA, 5}, "");
  add("color none", A::SetSheetColor{0, kSheetA, std::nullopt}, "");
  add("color 6", A::SetSheetColor{0, kSheetA, 6}, "sheet color is invalid");
  // The last row index 1048575 cannot take an insertion but can be deleted; 1048576 is outside the
  // grid for both.
  add("insert row 1048574", A::InsertRow{0, kSheetA, 1048574}, "");
  add("insert row 1048575", A::InsertRow{0, kSheetA, 1048575},
      "row insertion position is outside the workbook grid");
  add("delete row 1048575", A::DeleteRow{0, kSheetA, 1048575}, "");
  add("delete row 1048576", A::DeleteRow{0, kSheetA, 1048576}, "row is outside the workbook grid");
  // Columns follow the same rule, with 16383 as the last index.
  add("insert column 16382", A::InsertColumn{0, kSheetA, 16382}, "");
  add("insert column 16383", A::InsertColumn{0, kSheetA, 16383},
      "column insertion position is outside the workbook grid");
  add("delete column 16384", A::DeleteColumn{0, kSheetA, 16384},
      "column is outside the workbook grid");
  // Charts and comments.
  add("chart title with tab", chart("a\tb", "line"), "");
  add("blank chart title", chart(" ", "line"), "chart payload is invalid");
  add("chart kind bar", chart("T", "bar"), "chart payload is invalid");
  add("chart kind capitalised", chart("T", "Line"), "chart payload is invalid");
  add("chart reversed", chart("T", "line", 3, 1), "chart payload is invalid");
  add("chart title too long", chart(std::string(4097, 't'), "line"), "chart payload is invalid");
  add("delete chart bad id", A::DeleteChart{0, kSheetA, "chart"}, "chart identity is invalid");
  // Deleting a chart that does not exist is accepted, as long as its identity is well formed.
  add("delete absent chart", A::DeleteChart{0, kSheetA, kFresh}, "");
  // Comment bodies may not contain line breaks, and an author made only of an em space counts as
  // blank.
  add("comment body line break", comment("ann", "a\nb"), "comment payload is invalid");
  add("comment blank author", comment("\u2003", "body"), "comment payload is invalid");
  add("comment", comment("ann", "body"), "");
  // Reply identities must be UUIDs, and replies, edits and resolves refer only to threads that
  // still exist.
  add("reply bad id", A::ReplyComment{0, kSheetA, kThread, "r", "ann", "yes"},
      "comment reply payload is invalid");
  add("reply to absent thread", A::ReplyComment{0, kSheetA, kFresh2, kFresh, "ann", "yes"},
      "comment thread no longer exists");
  add("edit blank", A::EditComment{0, kSheetA, kThread, ""}, "comment edit payload is invalid");
  add("edit absent thread", A::EditComment{0, kSheetA, kFresh, "text"},
      "comment thread no longer exists");
  // Thread identities used to delete or resolve must also be UUIDs.
  add("delete comment bad id", A::DeleteComment{0, kSheetA, "t"}, "comment identity is invalid");
  add("resolve bad id", A::SetCommentResolved{0, kSheetA, "t", true},
      "comment identity is invalid");
  add("resolve absent thread", A::SetCommentResolved{0, kSheetA, kFresh, true},
      "comment thread no longer exists");
  add("settings", A::SetDocSettings{}, "");
  return c;
}

TEST(ActionValidation, EachRefusalLeavesTheDocumentAsItWas) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh workbook, so no case sees another case's edits.
    auto doc = two_sheet_workbook();
    const auto heads = doc.heads();
    const auto result = apply_quillo_action(c.action, doc);
    if (c.refusal.empty()) {
      // When an action that should pass is refused, the refusal text is printed.
      EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().refusal());
      continue;
    }
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), action_error(c.refusal));
    // A refusal must write nothing: no pending operations and the same heads as before.
    EXPECT_EQ(doc.pending_operations(), 0u);
    EXPECT_EQ(doc.heads(), heads);
  }
}

TEST(ActionValidation, MovingTheOnlySheetWithoutAnchorsPasses) {
  zarn::crdt::Document doc;
  doc_append_sheet(doc, "Only", kSheetA);
  // With one sheet and no anchors, the move is accepted.
  EXPECT_TRUE(apply_quillo_action(A::MoveSheet{0, kSheetA, 0, {}, {}}, doc));
  // Deleting the only sheet is also accepted, yet the sheet count stays at one.
  EXPECT_TRUE(apply_quillo_action(A::DeleteSheet{0, kSheetA}, doc));
  EXPECT_EQ(doc_sheet_count(doc), 1u);
}

TEST(ActionValidation, TextChecks) {
  EXPECT_TRUE(is_uuid_text(kSheetA));
  // The third group may start with 1, so the version digit is not required to be 4.
  EXPECT_TRUE(is_uuid_text("11111111-1111-1111-8111-111111111111"));
  // Dropping the first character, putting x where the first hyphen belongs, or ending with a NUL
  // byte each fails the check.
  EXPECT_FALSE(is_uuid_text(kSheetA.substr(1)));
  EXPECT_FALSE(is_uuid_text(std::string(kSheetA).replace(8, 1, "x")));
  EXPECT_FALSE(is_uuid_text(std::string(kSheetA).replace(35, 1, std::string(1, '\0'))));
  // Sheet names must be valid UTF-8.
  EXPECT_FALSE(is_valid_sheet_name("bad\xff"));
  // Comment text may be up to 4096 characters; 4097 is refused.
  EXPECT_TRUE(is_valid_comment_text(std::string(4096, 'c')));
  EXPECT_FALSE(is_valid_comment_text(std::string(4097, 'c')));
}

}  // namespace
}  // namespace quillo::testing
