// The mergeable document with the workbook's cell layout: 100,000 cell writes as one change, save,
// load, file size and memory per cell, and the merge of two forks with 10,000 concurrent edits.
// bench/peers/crdt.sh runs the same workload through a peer library.

#include <benchmark/benchmark.h>

#include <string>

#include <fmt/format.h>

#include "heap_in_use.h"
#include "runtime/crdt/document.h"

namespace {

using namespace zarn::crdt;

constexpr int kColumns = 10;
constexpr int kCells = 100'000;
constexpr int kEdits = 10'000;

// Constants in most columns, a formula in every fourth one.
std::string cell_raw(int col, int row) {
  if (col % 4 == 3) return fmt::format("=A{}*{}", row + 1, col);
  return fmt::format("{}", row * kColumns + col);
}

std::string cell_key(int col, int row) {
  return fmt::format("{},{}", col, row);
}

// wb.sheets[0].cells, committed.
ObjId make_sheet(Document& doc) {
  auto wb = *doc.put_object(ObjId::root(), "wb", ObjType::Map);
  auto sheets = *doc.put_object(wb, "sheets", ObjType::List);
  auto sheet = *doc.insert_object(sheets, 0, ObjType::Map);
  (void)doc.put(sheet, "name", std::string("Sheet1"));
  auto cells = *doc.put_object(sheet, "cells", ObjType::Map);
  doc.commit();
  return cells;
}

void write_cells(Document& doc, const ObjId& cells, int count) {
  for (int i = 0; i < count; ++i) {
    const int col = i % kColumns, row = i / kColumns;
    auto cell = *doc.put_object(cells, cell_key(col, row), ObjType::Map);
    (void)doc.put(cell, "raw", cell_raw(col, row));
  }
  doc.commit();
}

Document sheet_with_cells(int count) {
  Document doc;
  write_cells(doc, make_sheet(doc), count);
  return doc;
}

void BM_WriteCellsOneChange(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Document doc;
    const ObjId cells = make_sheet(doc);
    state.ResumeTiming();
    write_cells(doc, cells, kCells);
    state.PauseTiming();
    { Document drop = std::move(doc); }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WriteCellsOneChange)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
  Document doc = sheet_with_cells(kCells);
  std::size_t size = 0;
  for (auto _ : state) {
    auto bytes = doc.save();
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["file_bytes"] = static_cast<double>(size);
  state.counters["bytes_per_cell"] = static_cast<double>(size) / kCells;
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
  Document doc = sheet_with_cells(kCells);
  const auto bytes = doc.save();
  for (auto _ : state) {
    auto loaded = Document::load(bytes);
    if (!loaded) state.SkipWithError(loaded.error().message.c_str());
    state.PauseTiming();
    { auto drop = std::move(loaded); }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_MemoryOfCells(benchmark::State& state) {
  double mb = 0;
  for (auto _ : state) {
    const std::size_t before = quillo::bench::heap_in_use();
    Document doc = sheet_with_cells(kCells);
    const std::size_t after = quillo::bench::heap_in_use();
    mb = static_cast<double>(after - before) / (1024.0 * 1024.0);
  }
  state.counters["MB"] = mb;
  state.counters["bytes_per_op"] = mb * 1024 * 1024 / (2.0 * kCells);
}
BENCHMARK(BM_MemoryOfCells)->Unit(benchmark::kMillisecond)->Iterations(1);

// Two forks of a 10,000-cell sheet each rewrite every cell, one change per edit; then one is merged
// into (a fork of) the other. Argument 0 merges b into a, 1 merges a into b.
void BM_MergeConcurrentForks(benchmark::State& state) {
  Document base;
  const ObjId cells = make_sheet(base);
  write_cells(base, cells, kEdits);
  Document a = base.fork(), b = base.fork();
  for (int i = 0; i < kEdits; ++i) {
    const int col = i % kColumns, row = i / kColumns;
    const std::string key = cell_key(col, row);
    auto cell_a = std::get<ObjRef>(*a.get(cells, key)).id;
    (void)a.put(cell_a, "raw", fmt::format("a{}", i));
    a.commit();
    auto cell_b = std::get<ObjRef>(*b.get(cells, key)).id;
    (void)b.put(cell_b, "raw", fmt::format("b{}", i));
    b.commit();
  }
  Document& target = state.range(0) == 0 ? a : b;
  Document& source = state.range(0) == 0 ? b : a;
  for (auto _ : state) {
    state.PauseTiming();
    Document copy = target.fork();
    state.ResumeTiming();
    auto merged = copy.merge(source);
    if (!merged) state.SkipWithError(merged.error().message.c_str());
    state.PauseTiming();
    { Document drop = std::move(copy); }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MergeConcurrentForks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
