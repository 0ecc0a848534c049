/*
 * Tests the command that ends a fill drag. The fixture writes cells into sheet 0 and refreshes the
 * app. It then fakes a drag by selecting the source range and putting a fill request on the grid
 * before running finish_fill_drag. The tests check the following: a drag continues the series in
 * one dispatched action, selects the whole source-plus-target block, reports that block in the
 * status line and writes source formats. A release with no request, or a fill that is too large or
 * leaves the grid, leaves the document heads unchanged.
 */
#include <gtest/gtest.h>

#include "app/fill_commands.h"
#include "app/fill_sources.h"
#include "app_fixture.h"
#include "app_test_seam.h"
#include "doc/doc_cells.h"

namespace quillo::testing {
namespace {

struct FillFixture : AppFixture {
  // Writes all given cells with one set-cells action on sheet 0, then refreshes the app. The
  // fill-source readers take the grid rather than the document (see the checks at the start of the
  // format test), so the refresh is what lets a later drag see these cells.
  void set(std::vector<CellInputEntry> cells) {
    dispatch(new_set_cells_action(0, *doc_sheet_identity(doc, 0), std::move(cells)));
    app.refresh_after_change(doc);
  }
  // Selects the source before setting the request, so a refused fill can be checked to leave
  // exactly this selection behind. Bounds are read as first_col, first_row, last_col, last_row.
  void drag(CellBounds source, CellBounds target) {
    QuilloAppTestSeam::grid(app).select_cell_range(source.first_col, source.first_row,
                                                   source.last_col, source.last_row);
    QuilloAppTestSeam::grid(app).set_fill_request(FillRequest{source, target});
    app.run(doc, finish_fill_drag);
  }
};

// No fill request is set, so the release must dispatch nothing and keep the heads. Showing
// "before" first catches any status write the command might make.
TEST(FillCommands, ReleaseWithoutRequestDoesNothing) {
  FillFixture f;
  f.set({{0, 0, "1", std::nullopt}});
  const auto heads = f.doc.heads();
  QuilloAppTestSeam::status_line(f.app).show("before");
  DispatchCounter counter;
  f.app.run(f.doc, finish_fill_drag);
  EXPECT_EQ(counter.count, 0);
  EXPECT_EQ(f.doc.heads(), heads);
  EXPECT_EQ(f.app.status_line().message(), "before");
}

// Worked example: source A1:B2 holds 1,2 and =A1*2,=A2*2, and the target is rows 2..4 of columns A
// and B. Column A continues 3,4,5, and the formulas shift their row references (=A3*2 through
// =A5*2). The selection becomes A1:B5, and B5 displays 5*2 = 10.
TEST(FillCommands, DragDownContinuesTheSeriesAsOneActionAndSelectsTheWholeBlock) {
  FillFixture f;
  f.set({{0, 0, "1", std::nullopt},
         {0, 1, "2", std::nullopt},
         {1, 0, "=A1*2", std::nullopt},
         {1, 1, "=A2*2", std::nullopt}});
  DispatchCounter counter;
  f.drag({0, 0, 1, 1}, {0, 2, 1, 4});
  EXPECT_EQ(counter.count, 1);
  EXPECT_EQ(f.stored_raw(0, 0, 2), "3");
  EXPECT_EQ(f.stored_raw(0, 0, 3), "4");
  EXPECT_EQ(f.stored_raw(0, 0, 4), "5");
  EXPECT_EQ(f.stored_raw(0, 1, 2), "=A3*2");
  EXPECT_EQ(f.stored_raw(0, 1, 4), "=A5*2");
  EXPECT_FALSE(f.app.grid().fill_request());
  EXPECT_EQ(f.app.grid().selection().anchor(), (CellCoord{0, 0}));
  EXPECT_EQ(f.app.grid().selection().active(), (CellCoord{1, 4}));
  EXPECT_EQ(f.app.status_line().message(), "Filled A1:B5");
  // The refresh already ran: the grid shows the filled values.
  EXPECT_EQ(f.app.grid().cells().cell_display_value(1, 4), CellValue::number(10));
}

// Each row extends its own series: row 0 goes 1,2 to 3,4 and row 1 goes 10,20 to 30,40, giving the
// block A1:D2.
TEST(FillCommands, DragRightFillsEachRowFromItsOwnCells) {
  FillFixture f;
  f.set({{0, 0, "1", std::nullopt},
         {1, 0, "2", std::nullopt},
         {0, 1, "10", std::nullopt},
         {1, 1, "20", std::nullopt}});
  f.drag({0, 0, 1, 1}, {2, 0, 3, 1});
  EXPECT_EQ(f.stored_raw(0, 2, 0), "3");
  EXPECT_EQ(f.stored_raw(0, 3, 0), "4");
  EXPECT_EQ(f.stored_raw(0, 2, 1), "30");
  EXPECT_EQ(f.stored_raw(0, 3, 1), "40");
  EXPECT_EQ(f.app.status_line().message(), "Filled A1:D2");
}

// A1 is "5" in EUR and B1 is "7" with no format, while B2 already carries a percent format.
// Filling rows 1..2 writes EUR down column A. In column B the source has no format, so B2 keeps
// percent, and the single value "7" is repeated into B3.
TEST(FillCommands, SourceFormatIsWrittenAndNoFormatKeepsTheDestinations) {
  FillFixture f;
  const NumberFormat eur = NumberFormat::of_currency(Currency::EUR);
  const NumberFormat percent = NumberFormat::of(FormatKind::Percent);
  f.set({{0, 0, "5", eur}, {1, 0, "7", std::nullopt}, {1, 1, "", percent}});
  // Confirms the refreshed grid exposes the source format and the right-hand neighbour before the
  // drag relies on them.
  EXPECT_EQ(fill_source_cell(f.app.grid(), 0, 0).format, eur);
  EXPECT_EQ(read_fill_source_right(f.app.grid(), 0, 0, 1).raw, "7");
  f.drag({0, 0, 1, 0}, {0, 1, 1, 2});
  EXPECT_EQ(f.stored_format(0, 0, 1), eur);
  EXPECT_EQ(f.stored_format(0, 0, 2), eur);
  EXPECT_EQ(f.stored_format(0, 1, 1), percent);
  EXPECT_EQ(f.stored_raw(0, 1, 2), "7");
}

// In the second case the target is a single cell, yet the fill is refused as too many cells, so
// the limit counts more than the target alone. The third case reaches past kGridRows and is
// refused for its coordinates instead.
TEST(FillCommands, OversizedFillIsRefusedWithoutChangingAnything) {
  struct Case {
    CellBounds source, target;
    std::string status;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, {0, 1, 0, kGridRows - 1}, "Fill refused: too many cells in one action"},
      {{0, 0, 0, kGridRows - 2},
       {0, kGridRows - 1, 0, kGridRows - 1},
       "Fill refused: too many cells in one action"},
      {{0, kGridRows - 1, 0, kGridRows - 1},
       {0, kGridRows, 0, kGridRows + 3},
       "Fill refused: cell coordinate is outside the workbook grid"},
  };
  for (const Case& c : cases) {
    FillFixture f;
    f.set({{0, 0, "1", std::nullopt}});
    const auto heads = f.doc.heads();
    f.drag(c.source, c.target);
    EXPECT_EQ(f.app.status_line().message(), c.status);
    EXPECT_EQ(f.doc.heads(), heads);
    // A refused fill must not widen the selection the drag set: its last range still equals the
    // source bounds.
    EXPECT_EQ(range_bounds(f.app.grid().selection().grid_selection_ranges().back()), c.source);
  }
}

}  // namespace
}  // namespace quillo::testing
