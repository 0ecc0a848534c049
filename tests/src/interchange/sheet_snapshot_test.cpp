/*
 * Tests recompute_sheet_values and recalculate_each_sheet, which turn a sheet's raw inputs and
 * stored number formats into a sparse grid. Each cell in that grid holds its computed text, its
 * formula and a format kind with parameter. The sheet helper builds SheetContents from coordinate
 * and input pairs. CellCoord here is column first: {2, 1} ends up at row 1, column 2, which is C2.
 */
#include "interchange/export/sheet_snapshot.h"

#include <gtest/gtest.h>

namespace quillo {
namespace {

SheetContents sheet(std::string name,
                    std::initializer_list<std::pair<CellCoord, std::string>> inputs,
                    std::initializer_list<std::pair<CellCoord, NumberFormat>> formats = {}) {
  SheetContents s;
  s.name = std::move(name);
  for (const auto& [cell, input] : inputs) s.raw_inputs.emplace(cell, input);
  for (const auto& [cell, format] : formats) s.formats.emplace(cell, format);
  return s;
}

TEST(SheetSnapshot, GridSpansA1ToLastInputSparsely) {
  const auto empty = recompute_sheet_values(sheet("Empty", {}));
  EXPECT_EQ(empty.name, "Empty");
  // A sheet with no input still reports a 1 by 1 grid, just A1, with no cells in it.
  EXPECT_EQ(empty.row_count(), 1u);
  EXPECT_EQ(empty.column_count(), 1u);
  EXPECT_EQ(empty.cell_count(), 0u);

  // A format without input makes no cell and does not widen the grid.
  const auto c2 = recompute_sheet_values(
      sheet("C2", {{{2, 1}, "x"}}, {{{5, 9}, NumberFormat::of(FormatKind::Percent)}}));
  EXPECT_EQ(c2.row_count(), 2u);
  // Input at C2 gives 2 rows and 3 columns. The percent format at column 5, row 9 would otherwise
  // have stretched the grid to 10 by 6.
  EXPECT_EQ(c2.column_count(), 3u);
  ASSERT_EQ(c2.cell_count(), 1u);
  EXPECT_EQ(c2.cells()[0].row, 1u);
  EXPECT_EQ(c2.cells()[0].column, 2u);

  const auto far = recompute_sheet_values(sheet("Far", {{{16383, 1048575}, "end"}, {{0, 0}, "1"}}));
  // The input at column 16383, row 1048575 makes the grid full size, yet only the two inputs
  // become cells.
  EXPECT_EQ(far.row_count(), 1048576u);
  EXPECT_EQ(far.column_count(), 16384u);
  EXPECT_EQ(far.cell_count(), 2u);
  EXPECT_EQ(far.at(1048575, 16383)->text, "end");
}

TEST(SheetSnapshot, TextFormulaAndFormatOfEachCell) {
  const auto s = recompute_sheet_values(sheet("S",
                                              {{{0, 0}, "007"},
                                               {{1, 0}, "hello"},
                                               {{2, 0}, "=1+2"},
                                               {{3, 0}, "=\"a\"&\"b\""},
                                               {{4, 0}, "=1/0"},
                                               {{5, 0}, "45000"},
                                               {{6, 0}, "=A1*2"},
                                               {{7, 0}, "=0.1+0.2"},
                                               {{8, 0}, "'0123"},
                                               {{9, 0}, "=\"00123\""},
                                               {{10, 0}, "=PI()"}},
                                              {{{5, 0}, NumberFormat::of_date(DateStyle::US)},
                                               {{6, 0}, NumberFormat::of_currency(Currency::EUR)},
                                               {{1, 0}, NumberFormat::of(FormatKind::Number)}}));
  // Each input sits in row 0 at the listed column. The fifth GridCell field is set exactly for the
  // cells whose value is text, such as "hello" or a text formula result. "007" becomes 7 because
  // it is read as a number. "hello" keeps the Number format's kind 1 but stays text. A1*2 is 7
  // times 2, giving 14, and it takes the EUR currency as kind 2 with parameter 1.
  const struct {
    std::uint32_t column;
    GridCell cell;
  } expected[] = {
      {0, {"7", std::nullopt, 0, 0}},
      {1, {"hello", std::nullopt, 1, 0, true}},
      {2, {"3", "=1+2", 0, 0}},
      {3, {"ab", "=\"a\"&\"b\"", 0, 0, true}},
      {4, {"#DIV/0!", "=1/0", 0, 0}},
      {5, {"45000", std::nullopt, 4, 1}},
      {6, {"14", "=A1*2", 2, 1}},
      // Files get every bit of a number, not its ten-decimal display.
      {7, {"0.30000000000000004", "=0.1+0.2", 0, 0}},
      // A text is the text it is, without the apostrophe that keeps it one; so is a text result.
      {8, {"0123", std::nullopt, 0, 0, true}},
      {9, {"00123", "=\"00123\"", 0, 0, true}},
      {10, {"3.141592653589793", "=PI()", 0, 0}},
  };
  for (const auto& e : expected) {
    // at takes the row first, so row 0 and the expected column.
    const GridCell* got = s.at(0, e.column);
    ASSERT_NE(got, nullptr) << e.column;
    EXPECT_EQ(*got, e.cell) << e.column;
  }
}

TEST(SheetSnapshot, FormulaCellsWithoutFormatGetTheInferredOne) {
  const NumberFormat usd = NumberFormat::of_currency(Currency::USD);
  // These inputs run down column A, so A1 holds 5 with a USD format, A2 doubles it and A4 has a
  // stored percent format.
  const auto s = recompute_sheet_values(
      sheet("S",
            {{{0, 0}, "5"},
             {{0, 1}, "=A1*2"},
             {{0, 2}, "=A2*2"},
             {{0, 3}, "=A1+1"},
             {{0, 4}, "=TODAY()"}},
            {{{0, 0}, usd}, {{0, 3}, NumberFormat::of(FormatKind::Percent)}}));
  EXPECT_EQ(s.at(1, 0)->kind, 2);  // currency, from A1
  EXPECT_EQ(s.at(2, 0)->kind, 0);  // A2's format is only inferred: one level of look-through
  EXPECT_EQ(s.at(3, 0)->kind, 3);  // a stored format wins over inference
  EXPECT_EQ(s.at(4, 0)->kind, 4);  // date
}

TEST(SheetSnapshot, EachSheetInOrder) {
  // Sheets come back in the given order, each recalculated on its own: One's =2*3 gives 6, and
  // Two's text stays at B2.
  const auto snapshots =
      recalculate_each_sheet({sheet("One", {{{0, 0}, "=2*3"}}), sheet("Two", {{{1, 1}, "b"}})});
  ASSERT_EQ(snapshots.size(), 2u);
  EXPECT_EQ(snapshots[0].name, "One");
  EXPECT_EQ(snapshots[0].at(0, 0)->text, "6");
  EXPECT_EQ(snapshots[1].name, "Two");
  EXPECT_EQ(snapshots[1].at(1, 1)->text, "b");
}

}  // namespace
}  // namespace quillo
