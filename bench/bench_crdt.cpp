// The mergeable document with the workbook's cell layout: 100,000 cell writes as one change, save,
// load, file size and memory per cell, the merge of two forks with 10,000 concurrent edits, and
// the saver's copy of a 1M-cell document.
// bench/peers/crdt.sh runs the same workload through a peer library.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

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

double resident_mb() {
  std::ifstream statm("/proc/self/statm");
  std::size_t size = 0, resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) /
         (1024.0 * 1024.0);
}

constexpr int kBigCells = 1'000'000;

// A 1M-cell document as opened from its file, with one cell edited, hands the saver its copy
// (argument 0: a fork, 1: a snapshot), which is saved on another thread and kept, as the saver
// keeps it. Resident memory at open, once the copy is taken, after the save, and after the save
// once the heap has handed back what the save freed (the saver's thread keeps its freed buffers
// until then); the time to take the copy.
void BM_SaverCopyOfMillionCells(benchmark::State& state) {
  const std::vector<std::uint8_t> file = sheet_with_cells(kBigCells).save();
  double open_mb = 0, taken_mb = 0, saved_mb = 0, trimmed_mb = 0, take_ms = 0;
  for (auto _ : state) {
    auto loaded = Document::load(file);
    if (!loaded) state.SkipWithError(loaded.error().message.c_str());
    Document doc = std::move(*loaded);
    quillo::bench::heap_release_freed();
    open_mb = resident_mb();
    const ObjId wb = std::get<ObjRef>(*doc.get(ObjId::root(), "wb")).id;
    const ObjId sheets = std::get<ObjRef>(*doc.get(wb, "sheets")).id;
    const ObjId sheet = std::get<ObjRef>(*doc.get(sheets, 0)).id;
    const ObjId cells = std::get<ObjRef>(*doc.get(sheet, "cells")).id;
    const ObjId cell = std::get<ObjRef>(*doc.get(cells, cell_key(3, 7))).id;
    (void)doc.put(cell, "raw", std::string("edited"));
    std::vector<std::uint8_t> saved;
    const auto start = std::chrono::steady_clock::now();
    if (state.range(0) == 0) {
      Document copy = doc.fork();
      take_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
      taken_mb = resident_mb();
      std::thread([&] { saved = copy.save(); }).join();
      saved_mb = resident_mb();
      quillo::bench::heap_release_freed();
      trimmed_mb = resident_mb();
    } else {
      Snapshot copy = doc.snapshot();
      take_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
      taken_mb = resident_mb();
      std::thread([&] { saved = copy.save(); }).join();
      saved_mb = resident_mb();
      quillo::bench::heap_release_freed();
      trimmed_mb = resident_mb();
    }
    benchmark::DoNotOptimize(saved.data());
  }
  state.counters["open_MB"] = open_mb;
  state.counters["taken_MB"] = taken_mb;
  state.counters["saved_MB"] = saved_mb;
  state.counters["saved_over_open"] = saved_mb / open_mb;
  state.counters["trimmed_MB"] = trimmed_mb;
  state.counters["trimmed_over_open"] = trimmed_mb / open_mb;
  state.counters["take_ms"] = take_ms;
}
BENCHMARK(BM_SaverCopyOfMillionCells)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
