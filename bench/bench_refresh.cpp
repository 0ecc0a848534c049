// One typed edit in a 200,000-cell mixed sheet until the shell's view of it is up to date:
// the SetCells dispatch, the recalculation and the refresh of the projection and the grid.
// The stages of that refresh are measured on their own beside it.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <memory>
#include <random>
#include <string>

#include "app/app.h"
#include "app/sheet_derivation.h"
#include "doc/doc_cells.h"
#include "doc/doc_sheets.h"

namespace {

using quillo::QuilloApp;
using zarn::crdt::Document;

constexpr std::uint32_t kRows = 20000;

// Six columns of inputs and four of formulas per row: neighbour arithmetic, row sums, IF, TEXT,
// DATE and "&"; drawn in the same order as the recalculation benchmark's sheet.
void write_mixed_sheet(Document& doc, std::size_t sheet) {
  std::mt19937 random(6);
  for (std::uint32_t r = 0; r < kRows; ++r) {
    const std::uint32_t n = r + 1;
    const std::uint32_t a = random() % 1000, b1 = random() % 100, b2 = random() % 100;
    const std::uint32_t c = random() % 50, d = random() % 5000, e = 1 + random() % 28;
    const std::uint32_t f = random() % 12 + 1;
    const auto put = [&](std::uint32_t col, const std::string& text) {
      quillo::doc_write_cell_input(doc, sheet, col, r, text);
    };
    put(0, fmt::format("{}", a));
    put(1, fmt::format("{}.{}", b1, b2));
    put(2, fmt::format("{}", c));
    put(3, fmt::format("name {}", d));
    put(4, fmt::format("{}", e));
    put(5, fmt::format("{}", f));
    put(6, fmt::format("=A{0}*B{0}+C{0}", n));
    put(7, fmt::format("=SUM(A{0}:C{0})+G{0}", n));
    put(8, fmt::format("=IF(G{0}>H{0}/2,TEXT(G{0},\"0.00\"),D{0}&\" low\")", n));
    put(9, fmt::format("=D{0}&\" \"&TEXT(DATE(2024,F{0},E{0}),\"yyyy-mm-dd\")", n));
  }
}

struct Workbook {
  Document doc;
  QuilloApp app;
};

// Built once: writing 200,000 cells takes far longer than what is measured.
Workbook& mixed_workbook() {
  static Workbook* workbook = [] {
    auto* w = new Workbook();
    quillo::doc_append_sheet(w->doc, "Mixed", "");
    write_mixed_sheet(w->doc, 0);
    w->doc.commit();
    w->app.refresh_after_change(w->doc);
    return w;
  }();
  return *workbook;
}

void BM_TypedEditWithRefresh(benchmark::State& state) {
  Workbook& w = mixed_workbook();
  std::uint32_t edit = 0;
  for (auto _ : state) {
    const std::uint32_t row = (edit * 7919) % kRows;
    w.app.write_cell_inputs(w.doc, {{0, row, fmt::format("{}", edit % 1000)}});
    ++edit;
  }
  state.counters["cells"] = benchmark::Counter(w.app.projection().derived_sheet()->values.size());
}
BENCHMARK(BM_TypedEditWithRefresh)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_RefreshWithoutChange(benchmark::State& state) {
  Workbook& w = mixed_workbook();
  for (auto _ : state) w.app.refresh_after_change(w.doc);
}
BENCHMARK(BM_RefreshWithoutChange)->Unit(benchmark::kMicrosecond);

// The stages of the edit's refresh, each over the whole sheet.
void BM_StageReadSheet(benchmark::State& state) {
  Workbook& w = mixed_workbook();
  for (auto _ : state) {
    benchmark::DoNotOptimize(quillo::doc_read_sheet(w.doc, 0, quillo::Currency::USD));
  }
}
BENCHMARK(BM_StageReadSheet)->Unit(benchmark::kMillisecond);

void BM_StageRecalculate(benchmark::State& state) {
  Workbook& w = mixed_workbook();
  const auto contents = quillo::doc_read_sheet(w.doc, 0, quillo::Currency::USD);
  for (auto _ : state) benchmark::DoNotOptimize(quillo::evaluate_sheet(contents.raw_inputs));
}
BENCHMARK(BM_StageRecalculate)->Unit(benchmark::kMillisecond);

void BM_StageInferFormats(benchmark::State& state) {
  Workbook& w = mixed_workbook();
  const auto contents = quillo::doc_read_sheet(w.doc, 0, quillo::Currency::USD);
  for (auto _ : state) benchmark::DoNotOptimize(quillo::formats_with_inferred(contents));
}
BENCHMARK(BM_StageInferFormats)->Unit(benchmark::kMillisecond);

void BM_StageProjectAndHandOver(benchmark::State& state) {
  Workbook& w = mixed_workbook();
  const auto derived =
      quillo::derive_sheet(quillo::doc_read_sheet(w.doc, 0, quillo::Currency::USD));
  for (auto _ : state) {
    benchmark::DoNotOptimize(quillo::project_sheet("id", derived));
    benchmark::DoNotOptimize(quillo::value_map(derived.values));
  }
}
BENCHMARK(BM_StageProjectAndHandOver)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
