/*
 * Checks how imported grids, each a sheet name plus cells placed by row and column, become one
 * ImportSheets action and how that action lands in a document. The local helpers size a grid from
 * its farthest cell, so tests only list cells. plan_import_sheets is checked for the raw input and
 * format key each cell gets, for sheet naming and fresh identities, and for the cell limit across
 * the whole workbook. dispatch_imported_sheets is checked against a committed document that
 * already holds one sheet, including that a refused import leaves the document's heads and sheet
 * count as they were.
 */
#include "interchange/import/imported_sheets.h"

#include <gtest/gtest.h>

#include "actions/action_validation.h"
#include "doc/doc_cells.h"
#include "doc/doc_sheets.h"
#include "model/cell_input.h"
#include "runtime/crdt/document.h"

namespace quillo {
namespace {

// Sizes the grid as the bounding box of its cells: a cell at row 2, column 1 alone gives 3 rows
// and 2 columns, and an empty list gives a 0 by 0 grid.
ImportedGrid grid(std::string name, std::vector<PlacedCell> cells) {
  std::uint32_t rows = 0;
  std::uint32_t columns = 0;
  for (const auto& c : cells) {
    rows = std::max(rows, c.row + 1);
    columns = std::max(columns, c.column + 1);
  }
  return ImportedGrid(std::move(name), rows, columns, std::move(cells));
}

// Builds a cell with no formula; the cases below treat kind 0 as General and show that other
// kinds, such as 3 for percent or 2 with parameter 1 for EUR currency, are kept from the file as
// given.
GridCell text(std::string t, std::uint8_t kind = 0, std::uint8_t parameter = 0) {
  return GridCell{std::move(t), std::nullopt, kind, parameter};
}

// A sheet of n distinct cells, row after row of 100.
ImportedGrid filled(std::string name, std::uint32_t n) {
  // Cell i goes to row i / 100 and column i % 100, so n = 250 fills rows 0 and 1 and half of row
  // 2, and grid() then sizes it 3 by 100.
  std::vector<PlacedCell> cells;
  cells.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) cells.push_back({i / 100, i % 100, text("v")});
  return grid(std::move(name), std::move(cells));
}

// std::get throws if the plan holds any other kind of action, which fails the test instead of
// reading the wrong alternative.
const QuilloAction::ImportSheets& import_of(const QuilloAction& action) {
  return std::get<QuilloAction::ImportSheets>(action.value);
}

// Each case is planned alone as the only cell of a one-sheet import at row 0, column 1, and must
// give exactly one write.
TEST(ImportedSheets, GeneralCellsAreReadAsTypingWouldReadThem) {
  struct Case {
    GridCell cell;
    Currency style;
    std::string raw;
    std::optional<std::string> fmt;
  };
  // In the file-text cases a leading apostrophe is added only where typing would read the text as
  // something else; "abc" is already read as text and stays bare.
  const std::vector<Case> cases = {
      // A CSV field has no type: amounts, dates and times become the numbers typing gives.
      {text("12%"), Currency::USD, "0.12", "percent"},
      {text("$1,200.50"), Currency::USD, "1200.5", "currency:USD"},
      {text("¥300"), Currency::JPY, "300", "currency:JPY"},
      {text("¥300"), Currency::CNY, "300", "currency:CNY"},  // the style decides the symbol
      {text("2024-03-01"), Currency::USD, "45352", "date:ISO"},
      {text("13:45"), Currency::USD, "0.5729166666666666", "time:H24"},
      {text("007"), Currency::USD, "007", std::nullopt},
      {text("1e-20"), Currency::USD, "1e-20", std::nullopt},  // a number keeps its every bit
      {text("abc"), Currency::USD, "abc", "text"},            // what typed plain text gets
      {text("=1+1"), Currency::USD, "=1+1", std::nullopt},
      // A text from a file stays that text, whatever it looks like.
      {GridCell{"0123", std::nullopt, 7, 0, true}, Currency::USD, "'0123", "text"},
      {GridCell{"12%", std::nullopt, 7, 0, true}, Currency::USD, "'12%", "text"},
      {GridCell{"False", std::nullopt, 7, 0, true}, Currency::USD, "'False", "text"},
      {GridCell{"=1+1", std::nullopt, 7, 0, true}, Currency::USD, "'=1+1", "text"},
      {GridCell{"abc", std::nullopt, 7, 0, true}, Currency::USD, "abc", "text"},
      {GridCell{"12%", std::nullopt, 0, 0, true}, Currency::USD, "'12%", std::nullopt},
      // A format from the file stays, and its text is not read as typed input.
      {text("0.25", 3), Currency::USD, "0.25", "percent"},
      {text("12%", 1), Currency::USD, "12%", "number"},
      {text("5", 2, 1), Currency::USD, "5", "currency:EUR"},
      // A formula keeps its formula; its displayed result decides a General format.
      {GridCell{"50%", "=A1/2", 0, 0}, Currency::USD, "=A1/2", "percent"},
      {GridCell{"3", "=1+2", 0, 0}, Currency::USD, "=1+2", std::nullopt},
      // ... but a text or truth result leaves it General.
      {GridCell{"big", "=IF(A1,\"big\",2)", 0, 0}, Currency::USD, "=IF(A1,\"big\",2)",
       std::nullopt},
      {GridCell{"TRUE", "=A1>1", 0, 0}, Currency::USD, "=A1>1", std::nullopt},
      {GridCell{"12%", "=A1", 0, 0, true}, Currency::USD, "=A1", std::nullopt},
  };
  for (const Case& c : cases) {
    // Labels any failure with the cell's text, since every case runs in one loop.
    SCOPED_TRACE(c.cell.text);
    const std::vector<ImportedGrid> grids = {grid("S", {{0, 1, c.cell}})};
    // The style currency is passed through, which is how the same "¥300" gives currency:JPY or
    // currency:CNY.
    auto plan = plan_import_sheets(grids, c.style);
    ASSERT_TRUE(plan) << plan.error();
    const auto& sheets = import_of(plan->action).sheets;
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_EQ(sheets[0].cells.size(), 1u);
    // CellWrite lists column before row, so the cell placed at row 0, column 1 appears as {1, 0}.
    EXPECT_EQ(sheets[0].cells[0], (CellWrite{1, 0, c.raw, c.fmt}));
  }
}

// Number-like texts of General cells, short cuts or not, get what typing them gives.
TEST(ImportedSheets, NumberTextsGetTheFormatTypingGives) {
  // Includes edge cases such as a bare sign, two decimal points, a leading space, a thousands
  // separator and integers too long for exact doubles.
  for (const char* typed :
       {"7", "-12.5", "007", "0.1", "-0", "1.", ".5", "-", "1.2.3", "1e5", "3-4", "12:30", "1/2",
        "12345678901234567", "123456789012345678901234567890123456789", "1,000", " 5"}) {
    SCOPED_TRACE(typed);
    const std::vector<ImportedGrid> grids = {grid("S", {{0, 0, text(typed)}})};
    auto plan = plan_import_sheets(grids, Currency::USD);
    ASSERT_TRUE(plan) << plan.error();
    // The expectation comes from parse_cell_input itself, so the import and typing cannot drift
    // apart; a default NumberFormat is General and must give no key at all.
    const NumberFormat typed_format = parse_cell_input(typed, Currency::USD).format;
    const std::optional<std::string> expected =
        typed_format == NumberFormat{} ? std::nullopt
                                       : std::optional(number_format_key(typed_format));
    EXPECT_EQ(import_of(plan->action).sheets[0].cells[0].fmt, expected);
  }
}

// Covers a name kept as is, a name of only spaces, a tab and an ideographic space that falls back
// to "Imported", and a padded name kept with its spaces.
TEST(ImportedSheets, SheetsAreNamedOrderedAndFreshlyIdentified) {
  const std::vector<ImportedGrid> grids = {
      grid("Budget 2024", {{0, 0, text("a")}, {2, 1, text("b")}, {1, 3, text("c")}}),
      grid(" \t\u3000", {{0, 0, text("x")}}),
      grid(" Padded ", {}),
  };
  auto plan = plan_import_sheets(grids, Currency::USD);
  ASSERT_TRUE(plan) << plan.error();
  const auto& sheets = import_of(plan->action).sheets;
  ASSERT_EQ(sheets.size(), 3u);
  EXPECT_EQ(sheets[0].name, "Budget 2024");
  EXPECT_EQ(sheets[1].name, "Imported");
  EXPECT_EQ(sheets[2].name, " Padded ");  // used as given when not blank
  // Writes come out by row and then column, so "c" at row 1 comes before "b" at row 2, with column
  // written first in each.
  EXPECT_EQ(sheets[0].cells, (std::vector<CellWrite>{
                                 {0, 0, "a", "text"}, {3, 1, "c", "text"}, {1, 2, "b", "text"}}));
  // The count adds every sheet: 3 cells in the first, 1 in the second and none in the third.
  EXPECT_EQ(plan->cell_count, 4u);
  // The last sheet's identity is reported even though that sheet has no cells.
  EXPECT_EQ(plan->last_sheet_id, sheets[2].sheet_id);
  for (const auto& sheet : sheets) EXPECT_TRUE(is_uuid_text(sheet.sheet_id)) << sheet.sheet_id;
  EXPECT_NE(sheets[0].sheet_id, sheets[1].sheet_id);

  // Planning the same grids again must draw new identities, so a sheet id does not come from its
  // name or contents.
  auto again = plan_import_sheets(grids, Currency::USD);
  ASSERT_TRUE(again);
  EXPECT_NE(import_of(again->action).sheets[0].sheet_id, sheets[0].sheet_id);
}

TEST(ImportedSheets, CellWritesAreSortedByRowThenColumn) {
  std::vector<ImportedCellInput> cells = {{"c", 5, 2, std::nullopt},
                                          {"a", 9, 0, NumberFormat::of(FormatKind::Percent)},
                                          {"b", 1, 2, std::nullopt},
                                          {"z", 1, 2, std::nullopt}};
  EXPECT_EQ(collect_cell_writes(cells), (std::vector<CellWrite>{{9, 0, "a", "percent"},
                                                                {1, 2, "b", std::nullopt},
                                                                {1, 2, "z", std::nullopt},
                                                                {5, 2, "c", std::nullopt}}));
}

// 40,000 plus 25,536 is exactly 65,536 and is accepted, while 40,000 plus 30,000 is refused
// although each sheet alone is under the limit.
TEST(ImportedSheets, TheWorkbookLimitCountsEverySheet) {
  EXPECT_TRUE(
      plan_import_sheets(std::vector{filled("A", 40'000), filled("B", 25'536)}, Currency::USD));
  EXPECT_EQ(collect_imported_sheet_inputs(std::vector{filled("A", 40'000), filled("B", 30'000)},
                                          Currency::USD)
                .error(),
            "the workbook contains more than 65536 populated cells");
}

// Each test starts from a document with one committed sheet, "Existing", at index 0, so imported
// sheets begin at index 1.
class ImportDispatch : public ::testing::Test {
 protected:
  ImportDispatch() {
    doc_append_sheet(doc, "Existing", "11111111-1111-4111-8111-111111111111");
    doc.commit();
  }
  zarn::crdt::Document doc;
  TypedDispatchState dispatch;
};

// Expects 3 cells, two in "First" and one in "Second", and an active sheet of 2, the index of
// "Second" after "Existing" and "First".
TEST_F(ImportDispatch, AddsOneSheetPerGridAndNamesTheLastAsActive) {
  const std::vector<ImportedGrid> grids = {
      grid("First", {{0, 0, text("12%")}, {1, 1, GridCell{"2", "=1+1", 0, 0}}}),
      grid("Second", {{2, 0, text("hello")}}),
  };
  auto applied = dispatch_imported_sheets(dispatch, doc, grids, Currency::USD);
  ASSERT_TRUE(applied) << applied.error();
  EXPECT_EQ(applied->cell_count, 3u);
  EXPECT_EQ(applied->active_sheet, std::optional<std::size_t>(2));
  EXPECT_EQ(doc_sheet_names(doc), (std::vector<std::string>{"Existing", "First", "Second"}));
  const SheetContents first = doc_read_sheet(doc, 1, Currency::USD);
  // The typed-looking "12%" is stored as the number 0.12 with a percent format, while the formula
  // cell stores "=1+1" rather than its displayed "2".
  EXPECT_EQ(first.raw_inputs.at(CellCoord{0, 0}), "0.12");
  EXPECT_EQ(first.formats.at(CellCoord{0, 0}), NumberFormat::of(FormatKind::Percent));
  EXPECT_EQ(first.raw_inputs.at(CellCoord{1, 1}), "=1+1");
  EXPECT_EQ(doc_read_cell_input(doc, 2, 0, 2), "hello");

  // The same file again: two more sheets under new identities.
  ASSERT_TRUE(dispatch_imported_sheets(dispatch, doc, grids, Currency::USD));
  EXPECT_EQ(doc_sheet_count(doc), 5u);
  EXPECT_NE(doc_sheet_identity(doc, 1), doc_sheet_identity(doc, 3));
}

// Right-to-left workbooks carry direction marks in sheet names; the import drops them, keeping
// the names apart, where a typed name with them is refused.
TEST_F(ImportDispatch, DirectionMarksAreRemovedFromImportedSheetNames) {
  // Once its marks are removed, the first name equals the second grid's "Data", and the last name
  // becomes blank.
  const std::vector<ImportedGrid> grids = {
      grid("\u200FData\u200E", {{0, 0, text("a")}}),
      grid("Data", {{0, 0, text("b")}}),
      grid("\u05D3\u05D5\u05D7\u200F 2024", {{0, 0, text("c")}}),
      grid("\u200E", {{0, 0, text("d")}}),
  };
  auto applied = dispatch_imported_sheets(dispatch, doc, grids, Currency::USD);
  ASSERT_TRUE(applied) << applied.error();
  // The cleaned first name gets " (2)" while the later "Data" keeps its name, a name with a mark
  // after its letters keeps only the letters and the space, and the blank name falls back to
  // "Imported".
  EXPECT_EQ(doc_sheet_names(doc),
            (std::vector<std::string>{"Existing", "Data (2)", "Data",
                                      "\u05D3\u05D5\u05D7 2024", "Imported"}));
  // Sheet 1 holds "a", which shows that "Data (2)" is the first grid and not the second.
  EXPECT_EQ(doc_read_cell_input(doc, 1, 0, 0), "a");
  EXPECT_FALSE(is_valid_sheet_name("\u200FData"));  // typed names still refuse them
}

TEST_F(ImportDispatch, ARefusedImportLeavesTheDocumentUnchanged) {
  // Heads are taken once before any case, because every refused case must leave the document
  // exactly as it was.
  const auto heads = doc.heads();
  struct Case {
    std::vector<ImportedGrid> grids;
    std::string error;
  };
  // The cases cover too many cells in total, no sheets, a name of 101 characters, and a single
  // 40,000-character text, which must be refused with the bounds error.
  const std::vector<Case> cases = {
      {{filled("A", 40'000), filled("B", 30'000)},
       "the workbook contains more than 65536 populated cells"},
      {{}, "an import must contain between one and 64 sheets"},
      {{grid(std::string(101, 'n'), {{0, 0, text("x")}})},
       "imported sheet name is empty, too long, or contains control characters"},
      {{grid("Big", {{0, 0, text(std::string(40'000, 'x'))}})},
       "imported cell is outside the workbook bounds"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dispatch_imported_sheets(dispatch, doc, c.grids, Currency::USD).error(), c.error);
    EXPECT_EQ(doc.heads(), heads);
    EXPECT_EQ(doc_sheet_count(doc), 1u);
  }
}

}  // namespace
}  // namespace quillo
