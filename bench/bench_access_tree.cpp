// The accessibility tree of the 1280 x 800 window over a sheet of 100 cells and over one of
// 1,000,000: only the grid window on screen is described, so both cost the same.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdlib>

#include "actions/action_constructors.h"
#include "actions/typed_dispatch.h"
#include "app/app.h"
#include "runtime/crdt/document.h"
#include "runtime/ui/presence.h"
#include "runtime/ui/text_render.h"
#include "runtime/ui/tokens.h"

namespace {

using quillo::CellCoord;
using quillo::CellMap;
using quillo::CellValue;
using zarn::ui::a11y::AccessNode;
namespace ui = zarn::ui;

constexpr std::uint32_t kColumns = 10;

// A window over `cells` cells in rows of ten (numbers, texts and formulas), with a chart and a
// comment on the sheet, the active cell in the middle of the sheet.
struct Window {
  zarn::crdt::Document doc;
  quillo::QuilloApp app;
  ui::text_render::TextRenderer renderer{"DejaVu Sans"};
  ui::tokens::Theme theme = ui::tokens::light_theme();
  ui::scene::Scene scene;
  CellCoord active;

  explicit Window(std::uint64_t cells) {
    quillo::dispatch_quillo_action(app.dispatch_state(), doc, quillo::new_add_sheet_action("Data"));
    app.refresh_after_change(doc);
    const std::string sheet_id = app.projection().projected_sheet_id_at(0);
    quillo::dispatch_quillo_action(
        app.dispatch_state(), doc,
        quillo::new_put_chart_action(0, sheet_id, "All", quillo::ChartKind::Column, 0, 0, 9, 99));
    quillo::dispatch_quillo_action(
        app.dispatch_state(), doc,
        quillo::new_put_comment_action(0, sheet_id, 1, 1, 2, 2, "Ann", "Check these numbers"));
    app.refresh_after_change(doc);

    CellMap<std::string> raw;
    CellMap<CellValue> values;
    raw.reserve(cells);
    values.reserve(cells);
    for (std::uint64_t i = 0; i < cells; ++i) {
      const CellCoord cell{static_cast<std::uint32_t>(i % kColumns),
                           static_cast<std::uint32_t>(i / kColumns)};
      if (cell.col % 2 == 0) {
        raw[cell] = fmt::format("=A{}*2", cell.row + 1);
        values[cell] = CellValue::number(static_cast<double>(cell.row % 100) * 2.0);
      } else {
        raw[cell] = fmt::format("label {}", cell.row % 97);
        values[cell] = CellValue::text(raw[cell]);
      }
    }
    app.grid.set_sheet_data(std::move(raw), {}, std::move(values));
    // Frames lay the window out and fit the columns, as before any real request; the active
    // cell is chosen once the viewport is known, so it scrolls into view.
    frame();
    active = {2, static_cast<std::uint32_t>(cells / kColumns / 2)};
    app.grid.select_cell(active.col, active.row);
    frame();
  }

  void frame() {
    app.set_bounds({0.0, 0.0, 1280.0, 800.0});
    scene.reset();
    const auto presence = ui::presence::PresenceCtx::empty();
    const auto permissions = ui::permission::PermissionContext::permissive();
    ui::widget::PaintCtx ctx{scene, ui::Affine::identity(), renderer, theme, presence, permissions};
    static_cast<ui::widget::Widget&>(app).paint(ctx);
  }
};

std::size_t count_nodes(const AccessNode& node) {
  std::size_t n = 1;
  for (const auto& child : node.children) n += count_nodes(child);
  return n;
}

// The active cell's node, or null.
const AccessNode* active_cell(const AccessNode& root, const std::string& a1) {
  for (const auto& row : root.children.at(2).children) {
    for (const auto& cell : row.children) {
      if (cell.focused && cell.name == a1) return &cell;
    }
  }
  return nullptr;
}

void BM_AccessTree(benchmark::State& state) {
  const auto cells = static_cast<std::uint64_t>(state.range(0));
  Window window(cells);
  const std::string a1 = fmt::format("C{}", window.active.row + 1);
  const std::string expected =
      fmt::format("{} (input: =A{}*2)", (window.active.row % 100) * 2, window.active.row + 1);
  std::size_t nodes = 0;
  for (auto _ : state) {
    AccessNode root = static_cast<const ui::widget::Widget&>(window.app).build_access_tree();
    nodes = count_nodes(root);
    const AccessNode* cell = active_cell(root, a1);
    if (cell == nullptr || cell->value != expected) {
      state.SkipWithError("the active cell's node is missing or wrong");
      break;
    }
    benchmark::DoNotOptimize(root);
  }
  state.counters["cells"] = static_cast<double>(cells);
  state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_AccessTree)->Arg(100)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
