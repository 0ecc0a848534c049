// Import of a 65,536-cell workbook (256 × 256, numbers, texts and formulas) from XLSX and ODS:
// the file read alone, and from the file to the refreshed view (in this thread's CPU time and in
// wall time), with the save and the teardown that follow.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "app/app.h"
#include "bench_support.h"
#include "doc/doc_sheets.h"
#include "interchange/import/imported_sheets.h"
#include "interchange/ods/ods_import.h"
#include "interchange/xlsx/xlsx_import.h"

namespace {

constexpr int kSide = 256;

using quillo::bench::cpu_lap;
using quillo::bench::wall_lap;

const std::filesystem::path& bench_folder() {
  return quillo::bench::bench_folder("import");
}

std::filesystem::path make_xlsx() {
  const auto path = bench_folder() / "cells.xlsx";
  lxw_workbook* book = workbook_new(path.c_str());
  lxw_worksheet* sheet = workbook_add_worksheet(book, "Data");
  for (int r = 0; r < kSide; ++r) {
    for (int c = 0; c < kSide; ++c) {
      if (c % 4 == 3) {
        worksheet_write_string(sheet, r, c, fmt::format("text {}", r * kSide + c).c_str(), nullptr);
      } else if (c % 4 == 2) {
        worksheet_write_formula_num(sheet, r, c, fmt::format("=A{}*2", r + 1).c_str(), nullptr,
                                    (r + 1) * 2.0);
      } else {
        worksheet_write_number(sheet, r, c, r * 1.5 + c, nullptr);
      }
    }
  }
  workbook_close(book);
  return path;
}

std::filesystem::path make_ods() {
  const auto path = bench_folder() / "cells.ods";
  std::string content = quillo::bench::ods_content_start("Data");
  for (int r = 0; r < kSide; ++r) {
    content += "<table:table-row>";
    for (int c = 0; c < kSide; ++c) {
      if (c % 4 == 3) {
        content += fmt::format(
            "<table:table-cell office:value-type=\"string\"><text:p>text {}</text:p>"
            "</table:table-cell>",
            r * kSide + c);
      } else if (c % 4 == 2) {
        content += fmt::format(
            "<table:table-cell table:formula=\"of:=[.A{}]*2\" office:value-type=\"float\" "
            "office:value=\"{}\"/>",
            r + 1, (r + 1) * 2);
      } else {
        content += fmt::format(
            "<table:table-cell office:value-type=\"float\" office:value=\"{}\"/>", r * 1.5 + c);
      }
    }
    content += "</table:table-row>";
  }
  content += quillo::bench::kOdsContentEnd;
  quillo::bench::write_ods_package(path, content);
  return path;
}

void BM_ImportXlsx65536Cells(benchmark::State& state) {
  static const auto path = make_xlsx();
  for (auto _ : state) {
    auto sheets = quillo::import_xlsx(path);
    if (!sheets || sheets->front().cell_count() != kSide * kSide) {
      state.SkipWithError("import failed");
      break;
    }
    benchmark::DoNotOptimize(sheets);
  }
}
BENCHMARK(BM_ImportXlsx65536Cells)->Unit(benchmark::kMillisecond);

void BM_ImportOds65536Cells(benchmark::State& state) {
  static const auto path = make_ods();
  for (auto _ : state) {
    auto sheets = quillo::import_ods(path);
    if (!sheets || sheets->front().cell_count() != kSide * kSide) {
      state.SkipWithError("import failed");
      break;
    }
    benchmark::DoNotOptimize(sheets);
  }
}
BENCHMARK(BM_ImportOds65536Cells)->Unit(benchmark::kMillisecond);

// The shown value of a cell of the active sheet, as the grid gets it.
bool shows_number(const quillo::QuilloApp& app, std::uint32_t col, std::uint32_t row,
                  double expected) {
  const quillo::SheetCellStore* cells = app.projection().active_cells();
  if (!cells) return false;
  const quillo::CellValue* found = cells->value(quillo::CellCoord{col, row});
  return found && *found == quillo::CellValue::number(expected);
}

// The imported sheet made active and the view refreshed, as a command the application runs.
quillo::CommandOutcome show_imported_sheet(quillo::CommandContext& context, std::size_t sheet) {
  context.projection.set_active_sheet(sheet);
  context.refresh();
  return quillo::CommandOutcome::done();
}

// From the file to the shell's refreshed view of the new sheet, as the application does it:
// read on the worker, then on the UI thread the ImportSheets action and the refresh that
// recalculates and projects the workbook. Then the first search, which indexes the new cells,
// and what follows before the program is gone: the
// save that the change makes due (its fork is taken on the UI thread, the save itself runs on
// the worker, and closing waits for it), and freeing the shell and the document.
template <class Import>
void import_and_apply(benchmark::State& state, const std::filesystem::path& path, Import import) {
  using namespace quillo;
  double read = 0, apply = 0, refresh = 0, search = 0, save = 0, exit = 0;
  double read_wall = 0, apply_wall = 0, refresh_wall = 0;
  for (auto _ : state) {
    auto document = std::make_unique<zarn::crdt::Document>();
    doc_append_sheet(*document, "Existing", "11111111-1111-4111-8111-111111111111");
    document->commit();
    auto app = std::make_unique<QuilloApp>();
    app->refresh_after_change(*document);
    TypedDispatchState dispatch;
    double start = 0;
    cpu_lap(start);
    auto wall = std::chrono::steady_clock::now();
    auto sheets = import(path);
    if (!sheets) {
      state.SkipWithError(sheets.error().c_str());
      break;
    }
    read += cpu_lap(start);
    read_wall += wall_lap(wall);
    auto applied = dispatch_imported_sheets(dispatch, *document, *sheets, Currency::USD);
    if (!applied || applied->cell_count != kSide * kSide || applied->active_sheet != 1) {
      state.SkipWithError("apply failed");
      break;
    }
    apply += cpu_lap(start);
    apply_wall += wall_lap(wall);
    // What QuilloApp::apply_imported_sheets does after the dispatch.
    app->run(*document, show_imported_sheet, *applied->active_sheet);
    refresh += cpu_lap(start);
    refresh_wall += wall_lap(wall);
    // Row 11: A11 is 10 × 1.5 and C11 is =A11*2.
    if (!shows_number(*app, 0, 10, 15.0) || !shows_number(*app, 2, 10, 30.0) ||
        app->projection().active_cells()->value_count() != kSide * kSide) {
      state.SkipWithError("the refreshed view lacks the imported values");
      break;
    }
    // The first search after the import indexes the workbook, so the exit below frees a full
    // catalogue. D11 holds "text 2563".
    const auto found =
        static_cast<zarn::ui::widget::Widget&>(*app).search_provider().front()->search_limited(
            "text 2563", 1);
    if (found.empty() || found.front().title != "Data!D11") {
      state.SkipWithError("the first search misses the imported cells");
      break;
    }
    search += cpu_lap(start);
    {
      zarn::crdt::Document fork = document->fork();
      auto bytes = fork.save();
      benchmark::DoNotOptimize(bytes);
    }
    save += cpu_lap(start);
    app.reset();
    document.reset();
    exit += cpu_lap(start);
  }
  const auto average = benchmark::Counter::kAvgIterations;
  state.counters["read_ms"] = benchmark::Counter(read, average);
  state.counters["apply_ms"] = benchmark::Counter(apply, average);
  state.counters["refresh_ms"] = benchmark::Counter(refresh, average);
  state.counters["to_view_ms"] = benchmark::Counter(read + apply + refresh, average);
  // The same phases in wall time, from the file to the refreshed view.
  state.counters["read_wall_ms"] = benchmark::Counter(read_wall, average);
  state.counters["apply_wall_ms"] = benchmark::Counter(apply_wall, average);
  state.counters["refresh_wall_ms"] = benchmark::Counter(refresh_wall, average);
  state.counters["to_view_wall_ms"] =
      benchmark::Counter(read_wall + apply_wall + refresh_wall, average);
  state.counters["first_search_ms"] = benchmark::Counter(search, average);
  state.counters["save_ms"] = benchmark::Counter(save, average);
  state.counters["exit_ms"] = benchmark::Counter(exit, average);
}

void BM_ImportApplyXlsx65536Cells(benchmark::State& state) {
  static const auto path = make_xlsx();
  import_and_apply(state, path, [](const auto& p) { return quillo::import_xlsx(p); });
}
BENCHMARK(BM_ImportApplyXlsx65536Cells)->Unit(benchmark::kMillisecond);

void BM_ImportApplyOds65536Cells(benchmark::State& state) {
  static const auto path = make_ods();
  import_and_apply(state, path, [](const auto& p) { return quillo::import_ods(p); });
}
BENCHMARK(BM_ImportApplyOds65536Cells)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return quillo::bench::run_then_remove(argc, argv, bench_folder());
}
