// Column widths fitted edit by edit must equal a fit of every cell: random patches of a small
// sheet (texts of many lengths, numbers in formats, cells cleared, user widths, zoom and formula
// view) are fitted incrementally and compared with a fresh grid fitted in full after each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "grid/column_fit.h"
#include "model/display_text.h"

namespace quillo {
namespace {

constexpr std::uint32_t kColumns = 6, kRows = 40;

struct RandomCells {
  std::mt19937 random;

  explicit RandomCells(unsigned seed) : random(seed) {}

  // Either nothing, or an input with its value and maybe a format.
  GridCellPatch cell(CellCoord at) {
    GridCellPatch out{at, std::nullopt, std::nullopt, std::nullopt};
    switch (random() % 6) {
      case 0:
        break;  // cleared
      case 1:
      case 2: {
        const std::string text(1 + random() % 70, "Wil. "[random() % 5]);
        out.raw = text;
        out.value = CellValue::text(text);
        break;
      }
      case 3: {
        out.raw = "=A1*" + std::string(random() % 50, '9');
        out.value = CellValue::number(static_cast<double>(random() % 100000) / 7.0);
        break;
      }
      default: {
        const double n = static_cast<double>(random() % 1000000) / 3.0;
        out.raw = std::to_string(n);
        out.value = CellValue::number(n);
        if (random() % 2) out.format = NumberFormat{FormatKind::Percent};
      }
    }
    return out;
  }
};

// A grid holding what `source` holds, with its user widths, zoom and view, fitted in full.
GridView fitted_afresh(const GridView& source,
                       const zarn::ui::text_render::TextRenderer& renderer) {
  GridView grid = init_grid();
  CellMapStore cells = CellMapStore::copy_of(source.cells().store());
  grid.set_sheet_data(cells.inputs(), cells.formats(), cells.values());
  grid.set_formula_view(source.formula_view());
  grid.geometry().set_zoom(source.geometry().zoom());
  for (std::uint32_t col = 0; col < kColumns; ++col) {
    if (const auto width = source.geometry().user_column_width(col)) {
      grid.geometry().set_user_column_width(col, *width);
    }
  }
  fit_column_widths(grid, renderer);
  return grid;
}

TEST(ColumnFit, WidthsAfterRandomPatchesEqualAFullFit) {
  const zarn::ui::text_render::TextRenderer renderer{"DejaVu Sans"};
  for (const unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    RandomCells random(seed);
    std::vector<GridCellPatch> start;
    for (std::uint32_t r = 0; r < kRows; ++r) {
      for (std::uint32_t c = 0; c < kColumns; ++c) start.push_back(random.cell({c, r}));
    }
    GridView grid = init_grid();
    grid.set_sheet_data({}, {}, {});
    grid.patch_sheet_data(start);
    fit_columns_as_needed(grid, renderer);
    for (int step = 0; step < 300; ++step) {
      SCOPED_TRACE(step);
      std::vector<GridCellPatch> patch;
      const std::uint32_t count = 1 + random.random() % 3;
      for (std::uint32_t i = 0; i < count; ++i) {
        patch.push_back(random.cell({static_cast<std::uint32_t>(random.random() % kColumns),
                                     static_cast<std::uint32_t>(random.random() % kRows)}));
      }
      const bool dirty = grid.geometry().layout_dirty();
      grid.patch_sheet_data(patch);
      // An edit keeps the layout: only its cells are measured again.
      ASSERT_EQ(grid.geometry().layout_dirty(), dirty);
      const std::uint32_t event = random.random() % 40;
      if (event == 0) grid.geometry().set_user_column_width(random.random() % kColumns, 60.0);
      if (event == 1) grid.set_formula_view(!grid.formula_view());
      if (event == 2) grid.geometry().set_zoom(grid.geometry().zoom() == 1.0 ? 1.5 : 1.0);
      // Several edits may land between two frames.
      if (random.random() % 3 == 0) continue;
      fit_columns_as_needed(grid, renderer);
      const GridView full = fitted_afresh(grid, renderer);
      for (std::uint32_t col = 0; col <= kColumns; ++col) {
        ASSERT_EQ(grid.geometry().column_width(col), full.geometry().column_width(col))
            << "column " << col;
      }
      ASSERT_EQ(grid.geometry().total_width(), full.geometry().total_width());
    }
  }
}

// Short texts are left unshaped when this bound keeps them within the default width, so it must
// never understate a shaped width: every pair of characters, and random texts of up to 16.
TEST(ColumnFit, AsciiBoundNeverUnderstatesTheShapedWidth) {
  const zarn::ui::text_render::TextRenderer renderer{"DejaVu Sans"};
  for (const float size : {14.0f, 21.0f}) {
    const std::vector<double> advances = ascii_advances(renderer, size);
    const auto check = [&](const std::string& text) {
      const auto bound = ascii_width_bound(advances, text);
      ASSERT_TRUE(bound.has_value()) << text;
      ASSERT_GE(*bound, renderer.measure_width(text, size)) << "'" << text << "' at " << size;
    };
    for (char a = ' '; a <= '~'; ++a) {
      for (char b = ' '; b <= '~'; ++b) check(std::string{a, b});
    }
    std::mt19937 random(5);
    for (int i = 0; i < 3000; ++i) {
      std::string text(1 + random() % 16, ' ');
      for (char& c : text) c = static_cast<char>(' ' + random() % 95);
      check(text);
    }
    EXPECT_FALSE(ascii_width_bound(advances, "caf\xc3\xa9").has_value());
  }
}

// Whole numbers shown in General are told short from their value alone, without their text:
// at every zoom a column is exactly as wide as measuring their texts makes it, on both sides of
// the number of digits that fits.
TEST(ColumnFit, WholeNumbersInGeneralWidenTheirColumnAsTheirTexts) {
  const zarn::ui::text_render::TextRenderer renderer{"DejaVu Sans"};
  std::vector<double> numbers{0.0, 1234567.5};
  for (double power = 10.0; power <= 1e16; power *= 10.0) {
    for (const double x : {power - 1.0, power, -(power - 1.0), -power}) numbers.push_back(x);
  }
  for (const double zoom : {0.5, 1.0, 1.75}) {
    for (const double x : numbers) {
      SCOPED_TRACE(testing::Message() << x << " at zoom " << zoom);
      CellMap<std::string> inputs;
      inputs[{0, 0}] = "n";
      CellMap<CellValue> values;
      values[{0, 0}] = CellValue::number(x);
      GridView grid = init_grid();
      grid.set_sheet_data(std::move(inputs), {}, std::move(values));
      grid.geometry().set_zoom(zoom);
      fit_column_widths(grid, renderer);
      const GridGeometry& geometry = grid.geometry();
      const double shaped =
          renderer.measure_width(format_cell_value(CellValue::number(x), NumberFormat{}),
                                 geometry.text_metrics().cell_font_size) +
          12.0 * zoom;
      const double narrowest = kDefaultColumnWidth * zoom;
      EXPECT_DOUBLE_EQ(geometry.column_width(0),
                       shaped > narrowest ? std::min(shaped, 3.0 * narrowest) : narrowest);
    }
  }
}

// An edit that changes most of a fitted sheet (the head of a long chain, say) leaves one fit
// of every cell to the next frame and notes none of its cells one by one; a small edit is noted
// cell by cell and keeps the layout.
TEST(ColumnFit, AnEditOfMostCellsFitsEveryCellOnceWithoutNotingEach) {
  const zarn::ui::text_render::TextRenderer renderer{"DejaVu Sans"};
  CellMap<std::string> inputs;
  CellMap<CellValue> values;
  std::vector<CellCoord> all;
  for (std::uint32_t row = 0; row < 1000; ++row) {
    inputs[{0, row}] = "n";
    values[{0, row}] = CellValue::number(row);
    all.push_back({0, row});
  }
  GridView grid = init_grid();
  grid.set_sheet_data(std::move(inputs), {}, std::move(values));
  fit_columns_as_needed(grid, renderer);
  ASSERT_FALSE(grid.geometry().layout_dirty());

  grid.cells_changed(std::span(all).first(3));
  EXPECT_EQ(grid.column_fit().changed_count(), 3u);
  EXPECT_FALSE(grid.geometry().layout_dirty());
  fit_columns_as_needed(grid, renderer);

  grid.cells_changed(all);
  EXPECT_TRUE(grid.geometry().layout_dirty());
  EXPECT_EQ(grid.column_fit().changed_count(), 0u);
  // Once dirty, later edits before the fit are not noted either.
  grid.cells_changed(std::span(all).first(3));
  EXPECT_EQ(grid.column_fit().changed_count(), 0u);
}

}  // namespace
}  // namespace quillo
