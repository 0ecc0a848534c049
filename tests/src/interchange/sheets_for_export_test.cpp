/*
 * Tests reading a CRDT document's sheets for export. read_sheets_for_export returns the raw inputs
 * of the sheets whose index lies from the first bound up to, but not including, the second.
 * snapshot_all_sheets returns recalculated grids for the same range. The fixture holds two sheets:
 * the first has a number and a formula in column A, and the second has text at B2.
 */
#include "interchange/export/sheets_for_export.h"

#include <gtest/gtest.h>

#include "doc/doc_cells.h"
#include "doc/doc_sheets.h"
#include "runtime/crdt/document.h"

namespace quillo {
namespace {

zarn::crdt::Document two_sheet_workbook() {
  zarn::crdt::Document doc;
  doc_append_sheet(doc, "First", "11111111-1111-4111-8111-111111111111");
  doc_append_sheet(doc, "Second", "22222222-2222-4222-8222-222222222222");
  doc_write_cell_input(doc, 0, 0, 0, "2");
  doc_write_cell_input(doc, 0, 0, 1, "=A1*3");
  doc_write_cell_input(doc, 1, 1, 1, "text");
  doc.commit();
  return doc;
}

TEST(SheetsForExport, ReadsTheRangeInOrder) {
  const auto doc = two_sheet_workbook();
  const auto sheets = read_sheets_for_export(doc, 0, 2, Currency::USD);
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0].name, "First");
  // The input written at column 0, row 1 comes back unevaluated as A2's formula text.
  EXPECT_EQ(sheets[0].raw_inputs.at(CellCoord{0, 1}), "=A1*3");
  EXPECT_EQ(sheets[1].name, "Second");
  EXPECT_TRUE(read_sheets_for_export(doc, 1, 1, Currency::USD).empty());
  // An empty range and a reversed range both give no sheets rather than failing.
  EXPECT_TRUE(read_sheets_for_export(doc, 2, 0, Currency::USD).empty());
}

TEST(SheetsForExport, SnapshotsAreRecalculated) {
  const auto doc = two_sheet_workbook();
  const auto heads = doc.heads();
  const auto snapshots = snapshot_all_sheets(doc, 0, 2, Currency::USD);
  ASSERT_EQ(snapshots.size(), 2u);
  // A2's =A1*3 with A1 holding 2 gives 6 at row 1, column 0.
  EXPECT_EQ(snapshots[0].at(1, 0)->text, "6");
  EXPECT_EQ(snapshots[1].at(1, 1)->text, "text");
  EXPECT_EQ(doc.heads(), heads);  // reading leaves the document as it was
}

}  // namespace
}  // namespace quillo
