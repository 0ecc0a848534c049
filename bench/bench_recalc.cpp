// Full recalculation of generated sheets: long chains, running totals, whole-grid ranges,
// lookups, criteria, realistic mixed sheets, whole-column aggregates and the largest formulas a
// cell can hold. Peak heap use is measured by counting allocations made during the
// recalculation. After timing, each benchmark checks sampled cells against values worked out
// from its inputs by plain loops, and fails when one differs.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <malloc.h>
#include <atomic>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "formula/recalc.h"
#include "model/cell_address.h"
#include "recalc_checks.h"
#include "sheet_generators.h"

namespace {

std::atomic<std::int64_t> g_live{0};
std::atomic<std::int64_t> g_peak{0};

void note_allocation(std::int64_t bytes) {
  const std::int64_t now = g_live.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  std::int64_t peak = g_peak.load(std::memory_order_relaxed);
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

}  // namespace

// Counted by the allocator's own block sizes, so frees are counted exactly.
[[gnu::noinline]] void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (!p) throw std::bad_alloc();
  note_allocation(static_cast<std::int64_t>(malloc_usable_size(p)));
  return p;
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  if (!p) return;
  g_live.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  operator delete(p);
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete[](void* p) noexcept {
  operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  operator delete(p);
}

namespace {

using quillo::CellValue;
using quillo::FormulaError;
using quillo::SheetInputs;
using namespace quillo::bench;

double number_at(const SheetInputs& inputs, std::uint32_t col, std::uint32_t row) {
  return std::stod(inputs.at({col, row}));
}

// Times evaluate_sheet over `sheets`, reports the peak heap growth per stored cell of the
// largest sheet, then checks each sheet's values against its expectations.
void run(benchmark::State& state, const std::vector<const SheetInputs*>& sheets,
         const std::vector<Expectations>& expected) {
  std::size_t cells = 0, largest = 0;
  for (const auto* sheet : sheets) {
    cells += sheet->size();
    largest = std::max(largest, sheet->size());
  }
  // A single sheet's last values are checked; several sheets are evaluated again for that, so
  // that only one sheet's values are alive at a time while the peak is measured.
  const bool keep = sheets.size() == 1;
  quillo::SheetValues last;
  std::int64_t peak = 0;
  for (auto _ : state) {
    last = quillo::SheetValues();
    const std::int64_t base = g_live.load();
    g_peak.store(base);
    for (const auto* sheet : sheets) {
      auto values = quillo::evaluate_sheet(*sheet);
      benchmark::DoNotOptimize(values);
      if (keep) last = std::move(values);
    }
    peak = std::max(peak, g_peak.load() - base);
  }
  state.counters["cells"] = static_cast<double>(cells);
  // Each sheet's values are dropped before the next one is evaluated.
  state.counters["peak_bytes_per_cell"] = static_cast<double>(peak) / static_cast<double>(largest);
  state.counters["peak_bytes"] = static_cast<double>(peak);
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const std::string wrong =
        first_mismatch(keep ? last : quillo::evaluate_sheet(*sheets[i]), expected.at(i));
    if (!wrong.empty()) {
      fmt::print(stderr, "wrong result: {}\n", wrong);
      state.SkipWithError(("wrong result: " + wrong).c_str());
      return;
    }
  }
}

void run(benchmark::State& state, const SheetInputs& sheet, Expectations expected) {
  run(state, std::vector<const SheetInputs*>{&sheet}, {std::move(expected)});
}

Expected number(std::uint32_t col, std::uint32_t row, double x) {
  return {col, row, CellValue::number(x)};
}
Expected text(std::uint32_t col, std::uint32_t row, std::string s) {
  return {col, row, CellValue::text(std::move(s))};
}
Expected error(std::uint32_t col, std::uint32_t row, FormulaError e) {
  return {col, row, CellValue::error(e)};
}

// B1: the n-th cell of the chain holds n + 1.
Expectations chain_expectations(std::uint32_t cells) {
  Expectations out;
  for (std::uint32_t n : sample_rows(cells)) {
    const quillo::CellCoord cell = chain_cell(n, chain_columns(cells));
    out.push_back(number(cell.col, cell.row, n + 1.0));
  }
  return out;
}

// B1: each cell is the previous one plus one. Target 150 ms.
void BM_B1_Chain(benchmark::State& state) {
  constexpr std::uint32_t kRows = 1000000;
  run(state, chain_sheet(kRows), chain_expectations(kRows));
}
BENCHMARK(BM_B1_Chain)->Unit(benchmark::kMillisecond);

// B2: running totals of a column. Target 50 ms.
void BM_B2_RunningTotals(benchmark::State& state) {
  constexpr std::uint32_t kRows = 100000;
  const SheetInputs inputs = running_totals_sheet(kRows);
  std::vector<double> totals;
  double total = 0;
  for (std::uint32_t r = 0; r < kRows; ++r) totals.push_back(total += number_at(inputs, 0, r));
  Expectations expected;
  for (std::uint32_t r : sample_rows(kRows)) expected.push_back(number(1, r, totals[r]));
  run(state, inputs, std::move(expected));
}
BENCHMARK(BM_B2_RunningTotals)->Unit(benchmark::kMillisecond);

// B3: 100 formulas over whole-grid and whole-column ranges on 100,000 stored cells, none of
// them inside its own range. Target 5 ms per formula.
void BM_B3_WholeGridRanges(benchmark::State& state) {
  const SheetInputs inputs = whole_grid_sheet();
  // The plain walk: every input but the formulas lies in the grid-wide ranges.
  double grid_sum = 0, column_sum = 0;
  std::size_t grid_cells = 0, column_cells = 0;
  bool grid_all = true, column_all = true;
  std::uint32_t first_text_row = 1048576;
  for (const auto& [at, raw] : inputs) {
    if (at.col == kWholeGridFormulaColumn) continue;
    ++grid_cells;
    column_cells += at.col == 0;
    if (raw == "text") {
      if (at.col == 0) first_text_row = std::min(first_text_row, at.row);
      continue;
    }
    const double x = std::stod(raw);
    grid_sum += x;
    grid_all = grid_all && x != 0;
    if (at.col == 0) {
      column_sum += x;
      column_all = column_all && x != 0;
    }
  }
  const double rows = 1048576.0;
  const std::vector<CellValue> results = {
      CellValue::number(grid_sum),
      CellValue::number(std::min(16383.0 * rows - static_cast<double>(grid_cells),
                                 4294967295.0)),  // counts saturate at 2^32 - 1
      CellValue::boolean(grid_all),
      CellValue::number(first_text_row + 1.0),  // MATCH walks the first column only
      CellValue::number(column_sum),
      CellValue::number(rows - static_cast<double>(column_cells)),
      CellValue::boolean(column_all),
      CellValue::error(FormulaError::NotAvailable)};  // column A holds no 112
  Expectations expected;
  for (std::uint32_t i = 0; i < 100; ++i) {
    expected.push_back({kWholeGridFormulaColumn, 1048476 + i, results[i % 8]});
  }
  run(state, inputs, std::move(expected));
  state.counters["ms_per_formula"] = benchmark::Counter(
      100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_B3_WholeGridRanges)->Unit(benchmark::kMillisecond);

// B4: a 10,000-row table (0, 3, 6, … beside "item 0", "item 1", …) and 10,000 lookups into it;
// every key is in the table. Target 50 ms for the exact VLOOKUPs.
template <class Result>
void run_lookups(benchmark::State& state, const char* pattern, Result result) {
  const SheetInputs inputs = lookup_sheet(pattern);
  std::mt19937 random(4);  // the generator's keys, drawn again
  std::vector<std::uint32_t> keys;
  for (std::uint32_t r = 0; r < kLookupRows; ++r) {
    keys.push_back(static_cast<std::uint32_t>(random() % kLookupRows) * 3);
  }
  Expectations expected;
  for (std::uint32_t r : sample_rows(kLookupRows)) {
    // The key is where the table says it is.
    if (number_at(inputs, 0, keys[r] / 3) != keys[r]) state.SkipWithError("bad table");
    expected.push_back({3, r, result(keys[r] / 3)});
  }
  run(state, inputs, std::move(expected));
}

void BM_B4_ExactVlookup(benchmark::State& state) {
  run_lookups(state, kExactVlookup,
              [](std::uint32_t at) { return CellValue::text(fmt::format("item {}", at)); });
}
BENCHMARK(BM_B4_ExactVlookup)->Unit(benchmark::kMillisecond);

void BM_B4_ExactMatch(benchmark::State& state) {
  run_lookups(state, "=MATCH({},$A$1:$A$10000,0)",
              [](std::uint32_t at) { return CellValue::number(at + 1.0); });
}
BENCHMARK(BM_B4_ExactMatch)->Unit(benchmark::kMillisecond);

void BM_B4_ApproximateVlookup(benchmark::State& state) {
  run_lookups(state, "=VLOOKUP({}+1,$A$1:$B$10000,2,TRUE)",
              [](std::uint32_t at) { return CellValue::text(fmt::format("item {}", at)); });
}
BENCHMARK(BM_B4_ApproximateVlookup)->Unit(benchmark::kMillisecond);

// B5: conditional counts and sums over 10,000 rows, one formula per row; each sampled row's
// answer is a plain walk over both columns.
template <class Answer>
void run_criteria(benchmark::State& state, const char* pattern, Answer answer) {
  const SheetInputs inputs = criteria_sheet(pattern);
  std::vector<double> a, b;
  for (std::uint32_t r = 0; r < kCriteriaRows; ++r) {
    a.push_back(number_at(inputs, 0, r));
    b.push_back(number_at(inputs, 1, r));
  }
  Expectations expected;
  for (std::uint32_t r : sample_rows(kCriteriaRows)) {
    double x = 0;
    for (std::uint32_t i = 0; i < kCriteriaRows; ++i) x += answer(a[r], a[i], b[i]);
    expected.push_back(number(2, r, x));
  }
  run(state, inputs, std::move(expected));
}

void BM_B5_Countif(benchmark::State& state) {
  run_criteria(state, kCountif, [](double key, double a, double) { return a == key ? 1.0 : 0.0; });
}
BENCHMARK(BM_B5_Countif)->Unit(benchmark::kMillisecond);

void BM_B5_Sumifs(benchmark::State& state) {
  run_criteria(state, kTwoPairSumifs,
               [](double key, double a, double b) { return a > key && b < 50 ? b : 0.0; });
}
BENCHMARK(BM_B5_Sumifs)->Unit(benchmark::kMillisecond);

// B6: the four formulas of sampled rows, from that row's inputs.
Expectations realistic_expectations(const SheetInputs& inputs, std::uint32_t rows) {
  Expectations out;
  for (std::uint32_t r : sample_rows(rows)) {
    const double a = number_at(inputs, 0, r), b = number_at(inputs, 1, r);
    const double c = number_at(inputs, 2, r);
    const std::string& d = inputs.at({3, r});
    const int e = static_cast<int>(number_at(inputs, 4, r));
    const int f = static_cast<int>(number_at(inputs, 5, r));
    const double g = a * b + c, h = a + b + c + g;
    out.push_back(number(6, r, g));
    out.push_back(number(7, r, h));
    out.push_back(text(8, r, g > h / 2 ? fmt::format("{:.2f}", g) : d + " low"));
    out.push_back(text(9, r, fmt::format("{} 2024-{:02}-{:02}", d, f, e)));
  }
  return out;
}

void BM_B6_RealisticSheet(benchmark::State& state) {
  const SheetInputs inputs = realistic_sheet(6);
  run(state, inputs, realistic_expectations(inputs, 20000));
}
BENCHMARK(BM_B6_RealisticSheet)->Unit(benchmark::kMillisecond);

void BM_B6_FiveRealisticSheets(benchmark::State& state) {
  std::vector<SheetInputs> sheets;
  std::vector<Expectations> expected;
  for (unsigned s = 0; s < 5; ++s) {
    sheets.push_back(realistic_sheet(60 + s));
    expected.push_back(realistic_expectations(sheets.back(), 20000));
  }
  std::vector<const SheetInputs*> pointers;
  for (const auto& sheet : sheets) pointers.push_back(&sheet);
  run(state, pointers, expected);
}
BENCHMARK(BM_B6_FiveRealisticSheets)->Unit(benchmark::kMillisecond);

// B7: the largest formulas a cell can hold, parsed and evaluated; B1 holds 2.
std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

void run_one(benchmark::State& state, std::string formula, double expected) {
  SheetInputs inputs;
  inputs[{1, 0}] = "2";
  inputs[{0, 0}] = std::move(formula);
  run(state, inputs, {number(0, 0, expected)});
}

void BM_B7_NestedParentheses(benchmark::State& state) {
  std::string text = "=" + repeat("(", 10000) + "B1+1" + repeat(")", 10000);
  const std::size_t ones = (32768 - text.size()) / 2;
  text += repeat("+1", ones);
  run_one(state, text, 3.0 + static_cast<double>(ones));
}
BENCHMARK(BM_B7_NestedParentheses)->Unit(benchmark::kMillisecond);

void BM_B7_UnarySigns(benchmark::State& state) {
  run_one(state, "=" + repeat("-", 16000) + "B1", 2.0);
}
BENCHMARK(BM_B7_UnarySigns)->Unit(benchmark::kMillisecond);

void BM_B7_LongSum(benchmark::State& state) {
  run_one(state, "=B1" + repeat("+B1", 5000), 2.0 * 5001);
}
BENCHMARK(BM_B7_LongSum)->Unit(benchmark::kMillisecond);

// B8: 100,000 formulas over whole columns and the whole grid (counts, sums, extremes and
// averages of column A; cycles through their own column or the grid). Target 200 ms.
void BM_B8_WholeColumnAggregates(benchmark::State& state) {
  const SheetInputs inputs = whole_column_sheet();
  std::map<double, double> count_of, b_sum_of;
  double sum = 0, low = 1e300, high = -1e300;
  for (std::uint32_t r = 0; r < kWholeColumnRows; ++r) {
    const double a = number_at(inputs, 0, r), b = number_at(inputs, 1, r);
    count_of[a] += 1;
    b_sum_of[a] += b;
    sum += a;
    low = std::min(low, a);
    high = std::max(high, a);
  }
  const double count = kWholeColumnRows;
  Expectations expected;
  for (std::uint32_t r0 : sample_rows(kWholeColumnRows)) {
    for (std::uint32_t r = r0; r < std::min(r0 + 20, kWholeColumnRows); ++r) {
      const double a = number_at(inputs, 0, r);
      switch (whole_column_kind(r)) {
        case WholeColumnKind::Countif:
          expected.push_back(number(2, r, count_of[a]));
          break;
        case WholeColumnKind::Sumif:
          expected.push_back(number(2, r, b_sum_of[a]));
          break;
        case WholeColumnKind::Max:
          expected.push_back(number(2, r, high));
          break;
        case WholeColumnKind::Min:
          expected.push_back(number(2, r, low));
          break;
        case WholeColumnKind::Average:
          expected.push_back(number(2, r, sum / count));
          break;
        case WholeColumnKind::Sum:
          expected.push_back(number(2, r, sum));
          break;
        case WholeColumnKind::Count:
          expected.push_back(number(2, r, count));
          break;
        case WholeColumnKind::OwnColumn:
          expected.push_back(error(3, r, FormulaError::Cycle));
          break;
        case WholeColumnKind::GridSum:
          expected.push_back(error(4, r, FormulaError::Cycle));
          break;
        case WholeColumnKind::GridCount:
          // Counts the numbers that its cycle lets it see, which depends on the order of
          // evaluation; not checked.
          break;
      }
    }
  }
  run(state, inputs, std::move(expected));
  state.counters["formulas"] = kWholeColumnRows;
}
BENCHMARK(BM_B8_WholeColumnAggregates)->Unit(benchmark::kMillisecond);

// Seconds per cell, shown with an SI prefix ("250n" is 250 ns).
benchmark::Counter time_per_cell(std::size_t cells) {
  return benchmark::Counter(
      static_cast<double>(cells),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Time and memory per cell of the chain (B1) and the mixed sheet (B6) at 1, 4 and 16 times
// their size: both should stay flat. The chain's bytes include its inputs.
void BM_Scaling_B1Chain(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(1000000 * state.range(0));
  const std::int64_t before = g_live.load();
  SheetInputs inputs = chain_sheet(rows);
  const std::int64_t input_bytes = g_live.load() - before;
  run(state, inputs, chain_expectations(rows));
  state.counters["input_bytes_per_cell"] = static_cast<double>(input_bytes) / rows;
  state.counters["peak_bytes_per_cell_with_inputs"] =
      (static_cast<double>(input_bytes) + state.counters["peak_bytes"].value) / rows;
  state.counters["time_per_cell"] = time_per_cell(rows);
}
BENCHMARK(BM_Scaling_B1Chain)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

void BM_Scaling_B6Realistic(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(20000 * state.range(0));
  const SheetInputs inputs = realistic_sheet(6, rows);
  run(state, inputs, realistic_expectations(inputs, rows));
  state.counters["time_per_cell"] = time_per_cell(inputs.size());
}
BENCHMARK(BM_Scaling_B6Realistic)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
