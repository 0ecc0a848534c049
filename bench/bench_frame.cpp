// One frame of the 1280 x 800 window (layout and drawing of everything the window shows)
// over sheets of growing size: the cost must stay flat. Also the chart card's numbers over a
// whole-grid range against a ten-cell one.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <memory>

#include "actions/action_constructors.h"
#include "actions/typed_dispatch.h"
#include "app/app.h"
#include "runtime/crdt/document.h"
#include "runtime/ui/presence.h"
#include "runtime/ui/text_render.h"
#include "runtime/ui/tokens.h"
#include "shell/window_paint.h"

namespace {

using quillo::CellCoord;
using quillo::CellMap;
using quillo::CellValue;
namespace ui = zarn::ui;

constexpr std::uint32_t kColumns = 10;

// `cells` cells in rows of ten columns: numbers, texts and formulas with their values.
struct SheetData {
  CellMap<std::string> raw;
  CellMap<CellValue> values;
};
SheetData sheet_data(std::uint64_t cells) {
  SheetData s;
  s.raw.reserve(cells);
  s.values.reserve(cells);
  for (std::uint64_t i = 0; i < cells; ++i) {
    const CellCoord cell{static_cast<std::uint32_t>(i % kColumns),
                         static_cast<std::uint32_t>(i / kColumns)};
    if (cell.col % 3 == 0) {
      s.raw[cell] = fmt::format("{}", i);
      s.values[cell] = CellValue::number(static_cast<double>(i));
    } else if (cell.col % 3 == 1) {
      s.raw[cell] = fmt::format("label {}", i % 97);
      s.values[cell] = CellValue::text(s.raw[cell]);
    } else {
      s.raw[cell] = fmt::format("=A{}*2", cell.row + 1);
      s.values[cell] = CellValue::number(static_cast<double>(i) * 2.0);
    }
  }
  return s;
}

// The window over a document with two sheets, a chart over the whole grid and a comment; the
// grid holds the benchmark's sheet (the document is kept small, since it is not what a frame
// reads).
struct Window {
  zarn::crdt::Document doc;
  quillo::QuilloApp app;
  ui::text_render::TextRenderer renderer{"DejaVu Sans"};
  ui::tokens::Theme theme = ui::tokens::light_theme();
  ui::scene::Scene scene;
  ui::presence::PresenceCtx presence = ui::presence::PresenceCtx::empty();
  ui::permission::PermissionContext permissions = ui::permission::PermissionContext::permissive();

  explicit Window(std::uint64_t cells) {
    quillo::dispatch_quillo_action(app.dispatch_state(), doc, quillo::new_add_sheet_action("Data"));
    quillo::dispatch_quillo_action(app.dispatch_state(), doc,
                                   quillo::new_add_sheet_action("Notes"));
    app.refresh_after_change(doc);
    const std::string sheet_id = app.projection().projected_sheet_id_at(0);
    quillo::dispatch_quillo_action(
        app.dispatch_state(), doc,
        quillo::new_put_chart_action(0, sheet_id, "All", quillo::ChartKind::Column, 0, 0, 16383,
                                     1048575));
    quillo::dispatch_quillo_action(
        app.dispatch_state(), doc,
        quillo::new_put_comment_action(0, sheet_id, 1, 1, 2, 2, "Ann", "Check these numbers"));
    app.refresh_after_change(doc);
    SheetData data = sheet_data(cells);
    app.run(doc, [&](quillo::CommandContext& context) {
      context.grid.set_sheet_data(std::move(data.raw), {}, std::move(data.values));
      context.grid.select_cell(3, static_cast<std::uint32_t>(cells / kColumns / 2));
      return quillo::CommandOutcome::done();
    });
    frame();  // measures the labels and fits the columns once
  }

  void frame() {
    app.set_bounds({0.0, 0.0, 1280.0, 800.0});
    scene.reset();
    ui::widget::PaintCtx ctx{scene, ui::Affine::identity(), renderer, theme, presence, permissions};
    static_cast<ui::widget::Widget&>(app).paint(ctx);
  }
};

void BM_WindowFrame(benchmark::State& state) {
  Window window(static_cast<std::uint64_t>(state.range(0)));
  for (auto _ : state) {
    window.frame();
    benchmark::DoNotOptimize(window.scene.commands().size());
  }
  state.counters["cells"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_WindowFrame)->Arg(2000)->Arg(200000)->Arg(2000000)->Unit(benchmark::kMillisecond);

// The numbers a chart card plots, read afresh (as after each change): a whole-grid range walks
// the stored cells once, never the 17 billion cells of the range.
void BM_ChartNumbers(benchmark::State& state) {
  SheetData data = sheet_data(static_cast<std::uint64_t>(state.range(0)));
  const quillo::CellMapStore store(std::move(data.raw), {}, std::move(data.values));
  const bool whole = state.range(1) != 0;
  const quillo::ChartRecord chart{
      "c", "t", quillo::ChartKind::Line, 0, 0, whole ? 16383u : 1u, whole ? 1048575u : 4u};
  for (auto _ : state) {
    benchmark::DoNotOptimize(quillo::chart_numbers(store, chart));
  }
}
BENCHMARK(BM_ChartNumbers)->Args({200000, 0})->Args({200000, 1})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
