// Full recalculation of generated sheets: long chains, running totals, whole-grid ranges,
// lookups, criteria, realistic mixed sheets and the largest formulas a cell can hold.
// Peak heap use is measured by counting allocations made during the recalculation.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <malloc.h>
#include <atomic>

#include <cstdlib>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "formula/recalc.h"
#include "model/cell_address.h"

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

using quillo::SheetInputs;

std::string cell(std::uint32_t col, std::uint32_t row) {
  return quillo::format_cell_address(col, row);
}

// Times evaluate_sheet over `sheets` and reports the peak heap growth per stored cell of the
// largest sheet.
void run(benchmark::State& state, const std::vector<SheetInputs>& sheets) {
  std::size_t cells = 0, largest = 0;
  for (const auto& sheet : sheets) {
    cells += sheet.size();
    largest = std::max(largest, sheet.size());
  }
  std::int64_t peak = 0;
  for (auto _ : state) {
    const std::int64_t base = g_live.load();
    g_peak.store(base);
    for (const auto& sheet : sheets) {
      auto values = quillo::evaluate_sheet(sheet);
      benchmark::DoNotOptimize(values);
    }
    peak = std::max(peak, g_peak.load() - base);
  }
  state.counters["cells"] = static_cast<double>(cells);
  // Each sheet's values are dropped before the next one is evaluated.
  state.counters["peak_bytes_per_cell"] = static_cast<double>(peak) / static_cast<double>(largest);
}

// B1: each cell is the previous one plus one. Target 150 ms.
void BM_B1_Chain(benchmark::State& state) {
  constexpr std::uint32_t kRows = 1000000;
  SheetInputs inputs;
  inputs.reserve(kRows);
  inputs[{0, 0}] = "1";
  for (std::uint32_t r = 1; r < kRows; ++r) inputs[{0, r}] = fmt::format("={}+1", cell(0, r - 1));
  run(state, {inputs});
}
BENCHMARK(BM_B1_Chain)->Unit(benchmark::kMillisecond);

// B2: running totals of a column. Target 50 ms.
void BM_B2_RunningTotals(benchmark::State& state) {
  constexpr std::uint32_t kRows = 100000;
  SheetInputs inputs;
  for (std::uint32_t r = 0; r < kRows; ++r) {
    inputs[{0, r}] = fmt::format("{}.{}", r % 97, r % 10);
    inputs[{1, r}] = fmt::format("=SUM($A$1:{})", cell(0, r));
  }
  run(state, {inputs});
}
BENCHMARK(BM_B2_RunningTotals)->Unit(benchmark::kMillisecond);

// B3: 100 formulas over whole-grid and whole-column ranges on 100,000 stored cells. Target
// 5 ms per formula.
void BM_B3_WholeGridRanges(benchmark::State& state) {
  SheetInputs inputs;
  std::mt19937 random(3);
  for (std::uint32_t r = 0; r < 1000; ++r) {
    for (std::uint32_t c = 0; c < 100; ++c) {
      const std::uint32_t row = r * 1000 + static_cast<std::uint32_t>(random() % 1000);
      inputs[{c * 150, row}] = (r + c) % 7 == 0 ? "text" : fmt::format("{}", (r * c) % 113);
    }
  }
  const char* kFormulas[] = {"=SUM(A1:XFD1048576)", "=COUNTBLANK(A1:XFD1048576)",
                             "=AND(A1:XFD1048576)", "=MATCH(\"text\",A1:XFD1048576,0)",
                             "=SUM(A1:A1048576)",   "=COUNTBLANK(A1:A1048576)",
                             "=AND(A1:A1048576)",   "=MATCH(112,A1:A1048576,0)"};
  for (std::uint32_t i = 0; i < 100; ++i) inputs[{16383, 1048476 + i}] = kFormulas[i % 8];
  run(state, {inputs});
  state.counters["ms_per_formula"] = benchmark::Counter(
      100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_B3_WholeGridRanges)->Unit(benchmark::kMillisecond);

// B4: a 10,000-row table (ascending numbers, texts beside them) and 10,000 lookups into it.
// Target 50 ms for the exact VLOOKUPs.
SheetInputs lookup_sheet(const char* pattern) {
  constexpr std::uint32_t kRows = 10000;
  SheetInputs inputs;
  for (std::uint32_t r = 0; r < kRows; ++r) {
    inputs[{0, r}] = fmt::format("{}", r * 3);
    inputs[{1, r}] = fmt::format("item {}", r);
  }
  std::mt19937 random(4);
  for (std::uint32_t r = 0; r < kRows; ++r) {
    const std::uint32_t key = static_cast<std::uint32_t>(random() % kRows) * 3;
    inputs[{3, r}] = fmt::format(fmt::runtime(pattern), key);
  }
  return inputs;
}

void BM_B4_ExactVlookup(benchmark::State& state) {
  run(state, {lookup_sheet("=VLOOKUP({},$A$1:$B$10000,2,FALSE)")});
}
BENCHMARK(BM_B4_ExactVlookup)->Unit(benchmark::kMillisecond);

void BM_B4_ExactMatch(benchmark::State& state) {
  run(state, {lookup_sheet("=MATCH({},$A$1:$A$10000,0)")});
}
BENCHMARK(BM_B4_ExactMatch)->Unit(benchmark::kMillisecond);

void BM_B4_ApproximateVlookup(benchmark::State& state) {
  run(state, {lookup_sheet("=VLOOKUP({}+1,$A$1:$B$10000,2,TRUE)")});
}
BENCHMARK(BM_B4_ApproximateVlookup)->Unit(benchmark::kMillisecond);

// B5: conditional counts and sums over 10,000 rows, one formula per row.
SheetInputs criteria_sheet(const char* pattern) {
  constexpr std::uint32_t kRows = 10000;
  SheetInputs inputs;
  std::mt19937 random(5);
  for (std::uint32_t r = 0; r < kRows; ++r) {
    inputs[{0, r}] = fmt::format("{}", random() % 1000);
    inputs[{1, r}] = fmt::format("{}", random() % 100);
    inputs[{2, r}] = fmt::format(fmt::runtime(pattern), r + 1);
  }
  return inputs;
}

void BM_B5_Countif(benchmark::State& state) {
  run(state, {criteria_sheet("=COUNTIF($A$1:$A$10000,A{})")});
}
BENCHMARK(BM_B5_Countif)->Unit(benchmark::kMillisecond);

void BM_B5_Sumifs(benchmark::State& state) {
  run(state, {criteria_sheet("=SUMIFS($B$1:$B$10000,$A$1:$A$10000,\">\"&A{0},"
                             "$B$1:$B$10000,\"<50\")")});
}
BENCHMARK(BM_B5_Sumifs)->Unit(benchmark::kMillisecond);

// B6: 200,000 cells, 40 % formulas: six columns of inputs and four of formulas per row.
SheetInputs realistic_sheet(unsigned seed) {
  constexpr std::uint32_t kRows = 20000;
  SheetInputs inputs;
  inputs.reserve(kRows * 10);
  std::mt19937 random(seed);
  for (std::uint32_t r = 0; r < kRows; ++r) {
    const std::uint32_t n = r + 1;
    // Drawn one by one, in this order, so the peer script can generate the same sheet.
    const std::uint32_t a = random() % 1000, b1 = random() % 100, b2 = random() % 100;
    const std::uint32_t c = random() % 50, d = random() % 5000, e = 1 + random() % 28;
    const std::uint32_t f = random() % 12 + 1;
    inputs[{0, r}] = fmt::format("{}", a);
    inputs[{1, r}] = fmt::format("{}.{}", b1, b2);
    inputs[{2, r}] = fmt::format("{}", c);
    inputs[{3, r}] = fmt::format("name {}", d);
    inputs[{4, r}] = fmt::format("{}", e);
    inputs[{5, r}] = fmt::format("{}", f);
    inputs[{6, r}] = fmt::format("=A{0}*B{0}+C{0}", n);
    inputs[{7, r}] = fmt::format("=SUM(A{0}:C{0})+G{0}", n);
    inputs[{8, r}] = fmt::format("=IF(G{0}>H{0}/2,TEXT(G{0},\"0.00\"),D{0}&\" low\")", n);
    inputs[{9, r}] = fmt::format("=D{0}&\" \"&TEXT(DATE(2024,F{0},E{0}),\"yyyy-mm-dd\")", n);
  }
  return inputs;
}

void BM_B6_RealisticSheet(benchmark::State& state) {
  run(state, {realistic_sheet(6)});
}
BENCHMARK(BM_B6_RealisticSheet)->Unit(benchmark::kMillisecond);

void BM_B6_FiveRealisticSheets(benchmark::State& state) {
  std::vector<SheetInputs> sheets;
  for (unsigned s = 0; s < 5; ++s) sheets.push_back(realistic_sheet(60 + s));
  run(state, sheets);
}
BENCHMARK(BM_B6_FiveRealisticSheets)->Unit(benchmark::kMillisecond);

// B7: the largest formulas a cell can hold, parsed and evaluated.
std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

void run_one(benchmark::State& state, std::string formula) {
  SheetInputs inputs;
  inputs[{1, 0}] = "2";
  inputs[{0, 0}] = std::move(formula);
  run(state, {inputs});
}

void BM_B7_NestedParentheses(benchmark::State& state) {
  std::string text = "=" + repeat("(", 10000) + "B1+1" + repeat(")", 10000);
  text += repeat("+1", (32768 - text.size()) / 2);
  run_one(state, text);
}
BENCHMARK(BM_B7_NestedParentheses)->Unit(benchmark::kMillisecond);

void BM_B7_UnarySigns(benchmark::State& state) {
  run_one(state, "=" + repeat("-", 16000) + "B1");
}
BENCHMARK(BM_B7_UnarySigns)->Unit(benchmark::kMillisecond);

void BM_B7_LongSum(benchmark::State& state) {
  run_one(state, "=B1" + repeat("+B1", 5000));
}
BENCHMARK(BM_B7_LongSum)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// B8: 100,000 formulas over whole columns and the whole grid, each kind in a column of its own
// (COUNTIF, SUMIF, MAX, MIN, AVERAGE, SUM and COUNT of the grid, SUM of its own column) beside
// 100,000 stored values. Every range is shared by thousands of formulas. Target 200 ms.
struct WholeRangeSheet {
  static constexpr std::uint32_t kData = 100000;
  static constexpr std::uint32_t kFormulaRows = 12500;
  SheetInputs inputs;
  std::vector<std::optional<double>> data;  // column A; nothing for its texts
};

WholeRangeSheet whole_range_sheet() {
  WholeRangeSheet sheet;
  std::mt19937 random(8);
  for (std::uint32_t r = 0; r < WholeRangeSheet::kData; ++r) {
    if (random() % 50 == 0) {
      sheet.inputs[{0, r}] = "n/a";
      sheet.data.push_back(std::nullopt);
    } else {
      const std::uint32_t x = random() % 1000;
      sheet.inputs[{0, r}] = fmt::format("{}", x);
      sheet.data.push_back(x);
    }
  }
  const char* kFormulas[] = {"=COUNTIF($A$1:$A$1048576,A{0})", "=SUMIF($A$1:$A$1048576,A{0})",
                             "=MAX($A$1:$A$1048576)",          "=MIN($A$1:$A$1048576)",
                             "=AVERAGE($A$1:$A$1048576)",      "=SUM(A1:XFD1048576)",
                             "=COUNT(A1:XFD1048576)",          "=SUM($J$1:$J$1048576)"};
  for (std::uint32_t r = 0; r < WholeRangeSheet::kFormulaRows; ++r) {
    for (std::uint32_t k = 0; k < 8; ++k) {
      sheet.inputs[{2 + k, r}] = fmt::format(fmt::runtime(kFormulas[k]), r + 1);
    }
  }
  return sheet;
}

// The expected values, worked out from the data alone. Row by row, the first grid formula
// (H1) is evaluated first and evaluates every later cell while it is under evaluation, so
// the grid formulas nest H1, I1, H2, I2, ...: each grid SUM meets H1 under evaluation and is a
// cycle, and the grid COUNT of row k counts the data's numbers, the five number columns and
// the grid COUNTs below it. Column J is a cycle through its own column.
std::optional<std::string> check_whole_range_sheet(const WholeRangeSheet& sheet,
                                                   const quillo::SheetValues& values) {
  using quillo::CellValue;
  using quillo::FormulaError;
  constexpr std::uint32_t n = WholeRangeSheet::kFormulaRows;
  double max = -1e300, min = 1e300, sum = -0.0;
  std::uint64_t numbers = 0;
  std::vector<std::uint64_t> counts(1000, 0);
  for (const auto& x : sheet.data) {
    if (!x) continue;
    max = std::max(max, *x), min = std::min(min, *x), sum += *x;
    ++numbers, ++counts[static_cast<std::size_t>(*x)];
  }
  const std::uint64_t texts = sheet.data.size() - numbers;
  for (std::uint32_t r = 0; r < n; r += (r < 16 || r + 16 > n) ? 1 : 97) {
    const auto& x = sheet.data[r];
    const CellValue expected[] = {
        CellValue::number(static_cast<double>(x ? counts[static_cast<std::size_t>(*x)] : texts)),
        CellValue::number(x ? *x * static_cast<double>(counts[static_cast<std::size_t>(*x)]) : 0),
        CellValue::number(max),
        CellValue::number(min),
        CellValue::number(sum / static_cast<double>(numbers)),
        CellValue::error(FormulaError::Cycle),
        CellValue::number(static_cast<double>(numbers + 5 * n + (n - 1 - r))),
        CellValue::error(FormulaError::Cycle)};
    for (std::uint32_t k = 0; k < 8; ++k) {
      const CellValue* got = values.find(2 + k, r);
      if (!got || !(*got == expected[k])) {
        return fmt::format("{}: {} instead of {}", cell(2 + k, r),
                           got ? quillo::value_to_text(*got) : "nothing",
                           quillo::value_to_text(expected[k]));
      }
    }
  }
  return std::nullopt;
}

void BM_B8_WholeColumnAggregates(benchmark::State& state) {
  const WholeRangeSheet sheet = whole_range_sheet();
  if (const auto fault = check_whole_range_sheet(sheet, quillo::evaluate_sheet(sheet.inputs))) {
    state.SkipWithError(fault->c_str());
    return;
  }
  run(state, {sheet.inputs});
}
BENCHMARK(BM_B8_WholeColumnAggregates)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
