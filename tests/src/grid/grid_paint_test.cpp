#include "grid/grid_paint.h"

#include <gtest/gtest.h>

#include "grid/grid_editor.h"
#include "grid/reference_colors.h"
#include "paint_fixture.h"
#include "runtime/ui/chrome.h"

namespace quillo {
namespace {

using testing::GridPaint;
using testing::over;
using zarn::ui::Color;

TEST_F(GridPaint, BandsLinesSelectionActiveCellAndFillHandle) {
  grid.select_cell(1, 1);  // B2
  paint();
  const auto& c = colors();
  const Color line = over(c.surface, c.grid_line.multiply_alpha(0.5));
  const Color selected = over(c.surface, c.accent.multiply_alpha(0.15));
  const Color lit = over(c.panel, c.accent.multiply_alpha(0.3));
  const Color edge = zarn::ui::chrome::surface::edge_color(c.panel);

  EXPECT_TRUE(shows(10, 10, c.panel));  // corner box
  EXPECT_TRUE(shows(80, 5, c.panel));   // column A header
  EXPECT_TRUE(shows(190, 5, lit));      // column B header, highlighted
  EXPECT_TRUE(shows(80, 27, edge));     // the header's bottom edge
  EXPECT_TRUE(shows(5, 40, c.panel));   // row 1 header
  EXPECT_TRUE(shows(5, 65, lit));       // row 2 header, highlighted
  EXPECT_TRUE(shows(55, 200, edge));    // the row header's right edge

  // One-pixel grid lines on pixel centres, with the surface right beside them.
  EXPECT_TRUE(shows(380, 200, line));
  EXPECT_TRUE(shows(379, 200, c.surface));
  EXPECT_TRUE(shows(381, 200, c.surface));
  EXPECT_TRUE(shows(400, 106, line));
  EXPECT_TRUE(shows(400, 105, c.surface));
  EXPECT_TRUE(shows(400, 107, c.surface));

  EXPECT_TRUE(shows(200, 65, selected));
  // The active cell's 2-pixel outline straddles its edges.
  EXPECT_TRUE(shows(163, 65, c.accent));
  EXPECT_TRUE(shows(164, 65, c.accent));
  EXPECT_TRUE(shows(165, 65, selected));
  EXPECT_TRUE(shows(200, 53, c.accent));
  // The fill handle: an accent square on the corner (272, 80) with a surface rim.
  EXPECT_TRUE(shows(270, 78, c.accent));
  EXPECT_TRUE(shows(274, 82, c.accent));
  EXPECT_TRUE(shows(267, 78, c.surface));
  EXPECT_TRUE(shows(270, 75, c.surface));

  // Scrollbars: tracks in panel, thumbs at the start, the corner between them in panel.
  EXPECT_TRUE(shows(300, 392, c.panel));
  EXPECT_TRUE(shows(80, 392, c.thumb));
  EXPECT_TRUE(shows(592, 40, c.thumb));
  EXPECT_TRUE(shows(592, 300, c.panel));
  EXPECT_TRUE(shows(592, 392, c.panel));
  EXPECT_TRUE(shows(400, 200, c.surface));
}

TEST_F(GridPaint, GridLinesStayOnPixelCentresWhenScrolledByFractions) {
  // Column B's left edge at 153.7 rounds to the pixel 154, row 3's top edge at 74.4 to 74.
  grid.geometry().set_scroll(10.3, 5.6);
  grid.select_cell_range(4, 12, 4, 12);
  grid.geometry().set_scroll(10.3, 5.6);
  paint();
  const Color line = over(colors().surface, colors().grid_line.multiply_alpha(0.5));
  EXPECT_TRUE(shows(154, 200, line));
  EXPECT_TRUE(shows(153, 200, colors().surface));
  EXPECT_TRUE(shows(155, 200, colors().surface));
  EXPECT_TRUE(shows(300, 74, line));
  EXPECT_TRUE(shows(300, 73, colors().surface));
  EXPECT_TRUE(shows(300, 75, colors().surface));
}

TEST_F(GridPaint, ValuesAreAlignedAndColouredByKindAndFormat) {
  put(0, 0, CellValue::number(42));
  put(0, 1, CellValue::number(42), "42", NumberFormat::of(FormatKind::Text));
  put(0, 2, CellValue::boolean(true));
  put(0, 3, CellValue::error(FormulaError::DivZero));
  put(0, 4, CellValue::text("hi"));
  put(0, 5, CellValue::number(0.25), "", NumberFormat::of(FormatKind::Percent));
  install();
  grid.select_cell(3, 11);  // keep the selection away from the probed cells
  paint();
  struct Case {
    std::uint32_t row;
    bool right;
    bool error_colour;
  };
  for (const Case& k : {Case{0, true, false}, Case{1, false, false}, Case{2, true, false},
                        Case{3, false, true}, Case{4, false, false}, Case{5, true, false}}) {
    SCOPED_TRACE(k.row);
    const auto ink = cell_ink(0, k.row);
    ASSERT_GT(ink.count, 5);
    if (k.right) {
      EXPECT_GE(ink.max_x, 164 - 6 - 3);
      EXPECT_GT(ink.min_x, 56 + 30);
    } else {
      EXPECT_LE(ink.min_x, 56 + 6 + 2);
      EXPECT_LT(ink.max_x, 164 - 30);
    }
    EXPECT_TRUE(k.error_colour ? testing::reddish(ink.strongest)
                               : testing::greyish_dark(ink.strongest))
        << testing::show(ink.strongest);
  }
}

TEST_F(GridPaint, TextsAreClippedToTheirCells) {
  put(0, 0, CellValue::text("A long text that runs far past its narrow column"));
  put(0, 1, CellValue::number(123456789012345.0));
  install();
  grid.geometry().set_user_column_width(0, 60.0);  // a user width is never fitted to the text
  grid.select_cell(3, 11);
  paint();
  // Column A spans 56 .. 116; its texts keep a pixel off each edge.
  const auto left = ink_in(57, 31, 116, 51);
  EXPECT_GT(left.count, 20);
  EXPECT_LE(left.max_x, 114);
  EXPECT_EQ(ink_in(117, 31, 224, 51).count, 0);
  const auto number = ink_in(57, 57, 116, 77);
  EXPECT_GT(number.count, 20);
  EXPECT_GE(number.min_x, 57);
  EXPECT_TRUE(shows(56, 66, over(colors().surface, colors().grid_line.multiply_alpha(0.5))));
}

TEST_F(GridPaint, FormulaViewShowsRawInputsLeftAlignedAndFormulasInAccent) {
  put(0, 0, CellValue::number(42), "42");
  put(1, 0, CellValue::number(43), "=A1+1");
  install();
  grid.set_formula_view(true);
  grid.select_cell(3, 11);
  paint();
  const auto number = cell_ink(0, 0);
  ASSERT_GT(number.count, 5);
  EXPECT_LE(number.min_x, 56 + 8);
  EXPECT_TRUE(testing::greyish_dark(number.strongest)) << testing::show(number.strongest);
  const auto formula = cell_ink(1, 0);
  ASSERT_GT(formula.count, 5);
  EXPECT_LE(formula.min_x, 164 + 8);
  EXPECT_TRUE(testing::bluish(formula.strongest)) << testing::show(formula.strongest);
}

TEST_F(GridPaint, ExtraRangesHighlightTheirColumnsAndRowsInTheHeaders) {
  grid.select_cell_range(0, 0, 0, 1);    // A1:A2
  grid.add_selection_range(3, 3, 2, 2);  // D4:C3, the current range
  paint();
  const Color lit = over(colors().panel, colors().accent.multiply_alpha(0.3));
  for (auto [x, highlighted] :
       {std::pair{80u, true}, {190u, false}, {300u, true}, {400u, true}, {520u, false}}) {
    EXPECT_TRUE(shows(x, 5, highlighted ? lit : colors().panel)) << x;
  }
  for (auto [y, highlighted] :
       {std::pair{40u, true}, {65u, true}, {90u, true}, {115u, true}, {140u, false}}) {
    EXPECT_TRUE(shows(5, y, highlighted ? lit : colors().panel)) << y;
  }
  // Both ranges are filled; where they would overlap nothing is selected twice here.
  const Color selected = over(colors().surface, colors().accent.multiply_alpha(0.15));
  EXPECT_TRUE(shows(100, 65, selected));
  EXPECT_TRUE(shows(330, 95, selected));
  EXPECT_TRUE(shows(200, 65, colors().surface));
  // Header labels: highlighted ones in text, the others muted.
  for (const auto& command : scene.commands()) {
    const auto* text = std::get_if<zarn::ui::scene::TextCmd>(&command);
    if (!text) continue;
    if (text->text == "A" || text->text == "3") {
      EXPECT_EQ(text->color, colors().text);
    } else if (text->text == "B" || text->text == "5") {
      EXPECT_EQ(text->color, colors().text_muted);
    }
  }
}

TEST_F(GridPaint, OverlappingRangesDarkenWhereTheyOverlap) {
  grid.select_cell_range(0, 0, 1, 1);
  grid.add_selection_range(1, 1, 2, 2);
  paint();
  const Color once = over(colors().surface, colors().accent.multiply_alpha(0.15));
  EXPECT_TRUE(shows(100, 40, once));
  EXPECT_TRUE(shows(200, 65, over(once, colors().accent.multiply_alpha(0.15))));
}

TEST_F(GridPaint, FormulaReferencesAreOutlinedInTheirColours) {
  grid.select_cell(3, 5);
  begin_edit(grid, "=A1+B2+A1");
  paint();
  const Color first = reference_color(0), second = reference_color(1);
  // A1 is named twice, so its wash is laid twice; B2 once; C3 not at all.
  const Color a1 =
      over(over(colors().surface, first.multiply_alpha(0.12)), first.multiply_alpha(0.12));
  EXPECT_TRUE(shows(100, 40, a1));
  EXPECT_TRUE(shows(200, 65, over(colors().surface, second.multiply_alpha(0.12))));
  EXPECT_TRUE(shows(320, 95, colors().surface));
  // The 1.5-pixel outlines along the right edges.
  EXPECT_LT(testing::distance(at(163, 40), testing::to8(first)), 60) << testing::show(at(163, 40));
  EXPECT_LT(testing::distance(at(271, 65), testing::to8(second)), 90) << testing::show(at(271, 65));

  // Without an editor the active cell's own formula is outlined.
  cancel_editor(grid);
  put(3, 5, CellValue::number(0), "=C3");
  install();
  paint();
  EXPECT_TRUE(shows(320, 95, over(colors().surface, first.multiply_alpha(0.12))));
  EXPECT_TRUE(shows(100, 40, colors().surface));
}

TEST_F(GridPaint, FillDragShowsADashedTargetInsteadOfTheHandle) {
  grid.select_cell_range(0, 0, 0, 2);  // A1:A3, handle on (164, 106)
  paint();
  EXPECT_TRUE(shows(166, 108, colors().accent));

  grid.drags().fill = FillDrag{{0, 0, 0, 2}, {0, 6}};  // dragged down to A7: target A4:A7
  paint();
  EXPECT_TRUE(shows(166, 108, colors().surface));
  int dashes = 0, gaps = 0;
  for (std::uint32_t y = 112; y < 206; ++y) {
    const auto p = at(163, y);
    if (p.b > 200 && p.r < 120) ++dashes;
    if (testing::distance(p, testing::to8(colors().surface)) < 10) ++gaps;
  }
  EXPECT_GT(dashes, 20);
  EXPECT_GT(gaps, 5);

  grid.drags().fill = FillDrag{{0, 0, 0, 2}, {0, 1}};  // still inside the source
  paint();
  EXPECT_TRUE(shows(166, 108, colors().surface));
  for (std::uint32_t y = 112; y < 206; ++y) {
    if ((y - 28) % 26 == 0) continue;  // a row line
    EXPECT_TRUE(shows(163, y, colors().surface));
  }
}

TEST_F(GridPaint, PaintingVisitsOnlyTheVisibleWindow) {
  grid.select_cell(0, 1'000'000);
  ASSERT_GE(grid.geometry().used_rows(), 1'000'008u);
  put(0, 1'000'000, CellValue::text("far down"));
  put(0, 0, CellValue::text("at the top"));
  sheet_raw[{0, 1'000'000}] = "far down";
  install();
  grid.select_cell(0, 1'000'000);
  paint();
  EXPECT_LT(scene.commands().size(), 400u);
  std::vector<std::string> texts;
  for (const auto& command : scene.commands()) {
    if (const auto* text = std::get_if<zarn::ui::scene::TextCmd>(&command)) {
      texts.push_back(text->text);
    }
  }
  EXPECT_NE(std::ranges::find(texts, "far down"), texts.end());
  EXPECT_NE(std::ranges::find(texts, "1000001"), texts.end());
  EXPECT_EQ(std::ranges::find(texts, "at the top"), texts.end());
  EXPECT_EQ(std::ranges::find(texts, "1"), texts.end());
}

}  // namespace
}  // namespace quillo
