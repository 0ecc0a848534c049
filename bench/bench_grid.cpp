// The grid's share of one frame in a 1280 x 800 window: painting the visible window into a
// scene (which must not grow with the sheet), fitting the columns after new data, and the
// pointer and key handling between frames.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <vector>

#include "grid/column_fit.h"
#include "grid/grid_keys.h"
#include "grid/grid_paint.h"
#include "grid/grid_pointer.h"
#include "runtime/ui/scene.h"
#include "runtime/ui/text_render.h"
#include "runtime/ui/tokens.h"

namespace {

using quillo::CellCoord;
using quillo::CellMap;
using quillo::CellValue;
using quillo::GridView;
namespace ui = zarn::ui;

constexpr std::uint32_t kColumns = 10;

// `rows` rows of ten columns: numbers, texts and formulas with their values.
GridView sheet_grid(std::uint32_t rows) {
  CellMap<std::string> raw;
  CellMap<CellValue> values;
  for (std::uint32_t r = 0; r < rows; ++r) {
    for (std::uint32_t c = 0; c < kColumns; ++c) {
      const CellCoord cell{c, r};
      if (c % 3 == 0) {
        raw[cell] = fmt::format("{}", r * 7 + c);
        values[cell] = CellValue::number(r * 7.0 + c);
      } else if (c % 3 == 1) {
        raw[cell] = fmt::format("label {}", r % 97);
        values[cell] = CellValue::text(raw[cell]);
      } else {
        raw[cell] = fmt::format("=A{}*2", r + 1);
        values[cell] = CellValue::number((r * 7.0) * 2.0);
      }
    }
  }
  GridView grid = quillo::init_grid();
  grid.geometry().set_viewport({0.0, 0.0, 1280.0, 800.0});
  grid.set_sheet_data(std::move(raw), {}, std::move(values));
  return grid;
}

struct Painter {
  ui::text_render::TextRenderer renderer{"DejaVu Sans"};
  ui::tokens::Theme theme = ui::tokens::light_theme();
  ui::scene::Scene scene;

  void paint(GridView& grid) {
    scene.reset();
    quillo::paint_grid(grid, scene, ui::Affine::identity(), renderer, theme);
  }
};

// A frame with a clean layout, scrolled to the middle of the sheet, with a cell selected.
void BM_GridFrame(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  GridView grid = sheet_grid(rows);
  Painter painter;
  grid.select_cell(3, rows / 2);
  painter.paint(grid);  // fits the columns once
  for (auto _ : state) {
    painter.paint(grid);
    benchmark::DoNotOptimize(painter.scene.commands().size());
  }
  state.counters["cells"] = static_cast<double>(rows) * kColumns;
}
BENCHMARK(BM_GridFrame)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// The same frame while the in-cell editor shows a formula with references.
void BM_GridFrameEditing(benchmark::State& state) {
  GridView grid = sheet_grid(20000);
  Painter painter;
  grid.select_cell(3, 10000);
  painter.paint(grid);
  std::vector<quillo::GridEdit> edits;
  for (char c : std::string("=SUM(A9990:C9999)+B10001*2")) {
    quillo::grid_key_press(grid, ui::event::Event::character(std::string(1, c)), {}, edits);
  }
  for (auto _ : state) {
    painter.paint(grid);
    benchmark::DoNotOptimize(painter.scene.commands().size());
  }
}
BENCHMARK(BM_GridFrameEditing)->Unit(benchmark::kMicrosecond);

// Frames after edits of one cell, with the column fit each edit causes: the edited cell is
// measured again and its column refitted, and the frame must show the new width. Each
// iteration is two such frames: one widens a column, the next narrows it back.
void BM_GridFrameAfterEdit(benchmark::State& state) {
  GridView grid = sheet_grid(20000);
  Painter painter;
  grid.select_cell(3, 10000);
  painter.paint(grid);
  std::uint32_t row = 0;
  bool wide = false;
  for (auto _ : state) {
    row = (row + 7919) % 20000;
    wide = !wide;
    const std::string text = wide ? std::string(30, 'W') : "x";
    grid.patch_sheet_data(
        std::vector<quillo::GridCellPatch>{{{1, row}, text, std::nullopt, CellValue::text(text)}});
    painter.paint(grid);
    if ((grid.geometry().column_width(1) > 108.0) != wide) {
      state.SkipWithError("the column did not follow the edit");
      return;
    }
    // Back as it was, so the next edit widens or narrows the column again.
    const std::string label = fmt::format("label {}", row % 97);
    grid.patch_sheet_data(std::vector<quillo::GridCellPatch>{
        {{1, row}, label, std::nullopt, CellValue::text(label)}});
    painter.paint(grid);
  }
  state.counters["cells"] = 20000.0 * kColumns;
}
BENCHMARK(BM_GridFrameAfterEdit)->Unit(benchmark::kMicrosecond);

// Fitting every column to its texts, as the first frame after new sheet data does.
void BM_GridColumnFit(benchmark::State& state) {
  GridView grid = sheet_grid(20000);
  Painter painter;
  for (auto _ : state) {
    quillo::fit_column_widths(grid, painter.renderer);
    benchmark::DoNotOptimize(grid.geometry().total_width());
  }
  state.counters["cells"] = 20000.0 * kColumns;
}
BENCHMARK(BM_GridColumnFit)->Unit(benchmark::kMillisecond);

// A press, a drag over twenty cells and a release, then arrow keys with and without Shift.
void BM_GridPointerAndKeys(benchmark::State& state) {
  GridView grid = sheet_grid(20000);
  std::vector<quillo::GridEdit> edits;
  const auto right = ui::event::Event::key(ui::event::NamedKey::Right);
  const auto down = ui::event::Event::key(ui::event::NamedKey::Down);
  const ui::event::Modifiers shift{ui::event::Modifiers::kShift};
  for (auto _ : state) {
    grid.select_cell(0, 0);
    quillo::pointer_down(grid, false, false, edits, 110.0, 41.0);
    for (int i = 0; i < 20; ++i) {
      quillo::pointer_move(grid, 110.0 + 30.0 * i, 41.0 + 20.0 * i);
    }
    quillo::pointer_up(grid);
    for (int i = 0; i < 10; ++i) {
      quillo::grid_key_press(grid, right, {}, edits);
      quillo::grid_key_press(grid, down, shift, edits);
    }
    benchmark::DoNotOptimize(grid.selection().selected_cell_count());
  }
}
BENCHMARK(BM_GridPointerAndKeys)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
