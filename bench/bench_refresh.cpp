// One typed edit in a 200,000-cell mixed sheet until the shell's view of it is up to date:
// the SetCells dispatch, the recalculation and the refresh of the projection and the grid.
// The stages of that refresh are measured on their own beside it.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/sheet_derivation.h"
#include "bench_support.h"
#include "doc/doc_cells.h"
#include "doc/doc_sheets.h"
#include "formula/incremental_recalc.h"
#include "heap_in_use.h"
#include "run_benchmarks.h"

namespace {

using quillo::QuilloApp;
using zarn::crdt::Document;

using quillo::bench::Clock;
using quillo::bench::ms_since;
using quillo::bench::percentile;
constexpr std::uint32_t kRows = quillo::bench::kMixedRows;

struct Workbook {
  Document doc;
  QuilloApp app;
};

// Built once: writing 200,000 cells takes far longer than what is measured.
Workbook& mixed_workbook() {
  static Workbook* workbook = [] {
    auto* w = new Workbook();
    quillo::doc_append_sheet(w->doc, "Mixed", "");
    quillo::bench::write_mixed_sheet(w->doc, 0);
    w->doc.commit();
    w->app.refresh_after_change(w->doc);
    return w;
  }();
  return *workbook;
}

// Each iteration is 200 typed numbers at random input cells; p50 and p99 are per edit. After
// each edit the edited cell and its row's first formula must show the new result.
void BM_TypedEditWithRefresh(benchmark::State& state) {
  Workbook& w = mixed_workbook();
  std::mt19937 random(22);
  std::vector<double> samples;
  for (auto _ : state) {
    for (int i = 0; i < 200; ++i) {
      const std::uint32_t row = random() % kRows, col = random() % 3;
      const double typed = static_cast<double>(random() % 1000);
      const auto start = Clock::now();
      w.app.write_cell_inputs(w.doc, {{col, row, fmt::format("{}", typed)}});
      samples.push_back(ms_since(start));
      if (!quillo::bench::mixed_row_shows(w.app.grid().cells().store(), col, row, typed)) {
        state.SkipWithError("the edit did not reach the grid");
        return;
      }
    }
  }
  state.counters["p50_ms"] = percentile(samples, 0.50);
  state.counters["p99_ms"] = percentile(samples, 0.99);
  state.counters["cells"] =
      benchmark::Counter(static_cast<double>(w.app.projection().active_cells()->value_count()));
}
BENCHMARK(BM_TypedEditWithRefresh)->Unit(benchmark::kMillisecond)->Iterations(1);

// 1,000 typed edits in a row, one in ten a formula of a shape the sheet has not seen (so parsed
// trees pile up unless pruned): p50 and p99 of the first hundred beside the last hundred show
// whether an edit costs more the longer the session runs. Each edit's row must show its result.
void BM_ThousandEdits(benchmark::State& state) {
  Workbook& w = mixed_workbook();
  std::mt19937 random(1000);
  std::vector<double> samples;
  std::vector<double> added(kRows, 0);  // the constant each row's first formula adds
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      const std::uint32_t row = random() % kRows, n = row + 1;
      const bool formula = i % 10 == 9;
      const std::uint32_t col = formula ? 6 : random() % 3;
      const double typed = static_cast<double>(random() % 1000);
      const std::string text =
          formula ? fmt::format("=A{0}*B{0}+C{0}+{1}", n, typed) : fmt::format("{}", typed);
      const auto start = Clock::now();
      w.app.write_cell_inputs(w.doc, {{col, row, text}});
      samples.push_back(ms_since(start));
      if (formula) added[row] = typed;
      const auto& cells = w.app.grid().cells().store();
      using quillo::bench::number_at;
      const double a = number_at(cells, {0, row}), b = number_at(cells, {1, row});
      const double c = number_at(cells, {2, row});
      if ((!formula && number_at(cells, {col, row}) != typed) ||
          number_at(cells, {6, row}) != a * b + c + added[row]) {
        state.SkipWithError("the edit did not reach the grid");
        return;
      }
    }
  }
  const std::vector<double> first(samples.begin(), samples.begin() + 100);
  const std::vector<double> last(samples.end() - 100, samples.end());
  state.counters["first100_p50_ms"] = percentile(first, 0.50);
  state.counters["first100_p99_ms"] = percentile(first, 0.99);
  state.counters["last100_p50_ms"] = percentile(last, 0.50);
  state.counters["last100_p99_ms"] = percentile(last, 0.99);
}
BENCHMARK(BM_ThousandEdits)->Unit(benchmark::kMillisecond)->Iterations(1);

// A change that did not come from the shell: a peer (forked once, so its branch runs beside
// the shell's own edits) types a number into a random input cell, the document merges it, and
// the shell's refresh reads what changed. Only the refresh is timed; the whole-sheet read it
// avoids is BM_StageReadSheet. After each, the cell and its row's sum must show the change.
void BM_MergedChangeRead(benchmark::State& state) {
  Workbook& w = mixed_workbook();
  static Document* peer = new Document(w.doc.fork());
  std::mt19937 random(25);
  std::vector<double> samples;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      const std::uint32_t row = random() % kRows, col = random() % 3;
      const double typed = static_cast<double>(random() % 1000);
      quillo::doc_write_cell_input(*peer, 0, col, row, fmt::format("{}", typed));
      peer->commit();
      if (!w.doc.merge(*peer)) {
        state.SkipWithError("the merge failed");
        return;
      }
      const auto start = Clock::now();
      w.app.refresh_after_change(w.doc);
      samples.push_back(ms_since(start));
      const auto& cells = w.app.grid().cells().store();
      using quillo::bench::number_at;
      const double sum = number_at(cells, {0, row}) + number_at(cells, {1, row}) +
                         number_at(cells, {2, row}) + number_at(cells, {6, row});
      if (number_at(cells, {col, row}) != typed || number_at(cells, {7, row}) != sum) {
        state.SkipWithError("the merged change did not reach the grid");
        return;
      }
    }
  }
  state.counters["p50_ms"] = percentile(samples, 0.50);
  state.counters["p99_ms"] = percentile(samples, 0.99);
}
BENCHMARK(BM_MergedChangeRead)->Unit(benchmark::kMillisecond)->Iterations(1);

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

// The grid reads the derivation itself, so projecting for search is the last stage.
void BM_StageProject(benchmark::State& state) {
  Workbook& w = mixed_workbook();
  const auto derived =
      quillo::derive_sheet(quillo::doc_read_sheet(w.doc, 0, quillo::Currency::USD));
  for (auto _ : state) {
    benchmark::DoNotOptimize(quillo::project_sheet("id", derived));
  }
}
BENCHMARK(BM_StageProject)->Unit(benchmark::kMillisecond);

// The same sheet with its inputs in the order a user typed them, not by row: the projection
// sorts them. Checks that the cells come out in order.
void BM_StageProjectScattered(benchmark::State& state) {
  Workbook& w = mixed_workbook();
  quillo::SheetContents contents = quillo::doc_read_sheet(w.doc, 0, quillo::Currency::USD);
  std::vector<std::pair<quillo::CellCoord, std::string>> inputs(contents.raw_inputs.begin(),
                                                                contents.raw_inputs.end());
  std::shuffle(inputs.begin(), inputs.end(), std::mt19937(7));
  contents.raw_inputs = quillo::SheetInputs(inputs.begin(), inputs.end());
  const auto derived = quillo::derive_sheet(std::move(contents));
  for (auto _ : state) {
    const quillo::ProjectedSheet projected = quillo::project_sheet("id", derived);
    const auto& cells = *projected.cells;
    if (cells.size() != inputs.size() ||
        !std::ranges::is_sorted(
            cells, {}, [](const quillo::ProjectedCell& c) { return std::pair(c.row, c.col); })) {
      state.SkipWithError("the projected cells are not in order");
      return;
    }
  }
}
BENCHMARK(BM_StageProjectScattered)->Unit(benchmark::kMillisecond);

// A chain of 1,000,000 cells (each the previous plus one): an edit at the head must recompute
// every cell, one at the tail only the tail. Each checks the value at the tail. A full
// recalculation of the same chain stands beside them: the head edit must cost no more.
struct Chain {
  static constexpr std::uint32_t kLength = 1000000;
  quillo::SheetInputs inputs;
  quillo::SheetValues values;
  std::unique_ptr<quillo::IncrementalRecalc> engine;
};

Chain& chain() {
  static Chain* c = [] {
    auto* out = new Chain();
    out->inputs.reserve(Chain::kLength);
    // GCC 12 reports a bogus overlapping copy of 2^63 bytes inside the inlined assignment of a
    // one-character literal (GCC bug 105329).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    out->inputs[{0, 0}] = "1";
#pragma GCC diagnostic pop
    for (std::uint32_t r = 1; r < Chain::kLength; ++r) {
      out->inputs[{0, r}] = fmt::format("=A{}+1", r);
    }
    out->values = quillo::evaluate_sheet(out->inputs);
    out->engine = std::make_unique<quillo::IncrementalRecalc>(out->inputs, out->values);
    return out;
  }();
  return *c;
}

void BM_ChainEdit(benchmark::State& state) {
  Chain& c = chain();
  const bool head = state.range(0) == 0;
  const quillo::CellCoord cell{0, head ? 0u : Chain::kLength - 1};
  double typed = 0;
  for (auto _ : state) {
    typed += 1;
    c.inputs[cell] =
        head ? fmt::format("{}", typed) : fmt::format("=A{}+{}", Chain::kLength - 1, typed);
    c.engine->update(c.inputs, {&cell, 1}, c.values);
    const double tail = c.values.find(0, Chain::kLength - 1)->as_number();
    const double before_tail = c.values.find(0, Chain::kLength - 2)->as_number();
    const double expected = head ? typed + Chain::kLength - 1 : before_tail + typed;
    if (tail != expected) state.SkipWithError("wrong value at the tail");
  }
  state.SetLabel(head ? "head: every cell" : "tail: one cell");
}
BENCHMARK(BM_ChainEdit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ChainFullRecalculation(benchmark::State& state) {
  Chain& c = chain();
  for (auto _ : state) {
    const quillo::SheetValues values = quillo::evaluate_sheet(c.inputs);
    if (values.find(0, Chain::kLength - 1)->as_number() !=
        c.values.find(0, Chain::kLength - 1)->as_number()) {
      state.SkipWithError("wrong value at the tail");
    }
  }
  state.SetLabel("every cell, from the inputs");
}
BENCHMARK(BM_ChainFullRecalculation)->Unit(benchmark::kMillisecond);

// Bytes the incremental engine keeps per cell of the mixed sheet, beside the values: the extra
// over the 103 B/cell the shell held per cell before edits were applied incrementally.
void BM_PersistentStateBytes(benchmark::State& state) {
  Workbook& w = mixed_workbook();
  const auto contents = quillo::doc_read_sheet(w.doc, 0, quillo::Currency::USD);
  quillo::SheetValues values = quillo::evaluate_sheet(contents.raw_inputs);
  for (auto _ : state) {
    const std::size_t before = quillo::bench::heap_in_use();
    auto engine = std::make_unique<quillo::IncrementalRecalc>(contents.raw_inputs, values);
    const std::size_t after = quillo::bench::heap_in_use();
    state.counters["extra_bytes_per_cell"] =
        static_cast<double>(after - before) / static_cast<double>(contents.raw_inputs.size());
  }
  state.counters["baseline_bytes_per_cell"] = 103;
}
BENCHMARK(BM_PersistentStateBytes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return quillo::bench::run_benchmarks(argc, argv);
}
