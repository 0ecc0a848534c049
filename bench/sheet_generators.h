#pragma once
// The generated sheets of the recalculation workloads, shared by bench_recalc and by
// peer_sheets, which writes them out for the peer programs so that every program computes
// exactly the same cells. Random draws use std::mt19937 with fixed seeds, one by one in the
// order written here.

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "formula/sheet_inputs.h"
#include "model/cell_address.h"

namespace quillo::bench {

inline std::string cell_name(std::uint32_t col, std::uint32_t row) {
  return format_cell_address(col, row);
}

// B1: each cell is the previous one plus one, in reading order. A chain longer than
// kChainColumnRows is laid out over as many columns as it needs, row by row, so that every
// size fits in the grid's rows and each cell still reads the cell just before it.
inline constexpr std::uint32_t kChainColumnRows = 1000000;

inline std::uint32_t chain_columns(std::uint32_t cells) {
  return (cells + kChainColumnRows - 1) / kChainColumnRows;
}

inline CellCoord chain_cell(std::uint32_t n, std::uint32_t columns) {
  return {n % columns, n / columns};
}

inline SheetInputs chain_sheet(std::uint32_t cells) {
  SheetInputs inputs;
  inputs.reserve(cells);
  const std::uint32_t columns = chain_columns(cells);
  inputs[{0, 0}] = "1";
  for (std::uint32_t n = 1; n < cells; ++n) {
    const CellCoord previous = chain_cell(n - 1, columns);
    inputs[chain_cell(n, columns)] = fmt::format("={}+1", cell_name(previous.col, previous.row));
  }
  return inputs;
}

// B2: running totals of a column of decimals.
inline SheetInputs running_totals_sheet(std::uint32_t rows) {
  SheetInputs inputs;
  inputs.reserve(2 * std::size_t{rows});
  for (std::uint32_t r = 0; r < rows; ++r) {
    inputs[{0, r}] = fmt::format("{}.{}", r % 97, r % 10);
    inputs[{1, r}] = fmt::format("=SUM($A$1:{})", cell_name(0, r));
  }
  return inputs;
}

// B3: 100,000 inputs scattered over the grid (every 150th column, numbers and texts) and 100
// formulas in the last column over ranges that leave that column out, so that none of them
// reads itself.
inline constexpr std::uint32_t kWholeGridFormulaColumn = 16383;
inline constexpr const char* kWholeGridFormulas[] = {
    "=SUM(A1:XFC1048576)", "=COUNTBLANK(A1:XFC1048576)",
    "=AND(A1:XFC1048576)", "=MATCH(\"text\",A1:XFC1048576,0)",
    "=SUM(A1:A1048576)",   "=COUNTBLANK(A1:A1048576)",
    "=AND(A1:A1048576)",   "=MATCH(112,A1:A1048576,0)"};

inline SheetInputs whole_grid_sheet() {
  SheetInputs inputs;
  std::mt19937 random(3);
  for (std::uint32_t r = 0; r < 1000; ++r) {
    for (std::uint32_t c = 0; c < 100; ++c) {
      const std::uint32_t row = r * 1000 + static_cast<std::uint32_t>(random() % 1000);
      inputs[{c * 150, row}] = (r + c) % 7 == 0 ? "text" : fmt::format("{}", (r * c) % 113);
    }
  }
  for (std::uint32_t i = 0; i < 100; ++i) {
    inputs[{kWholeGridFormulaColumn, 1048476 + i}] = kWholeGridFormulas[i % 8];
  }
  return inputs;
}

// B4: a table of ascending numbers (0, 3, 6, …) with texts beside them, and one lookup per row
// in column D whose key `pattern` receives.
inline constexpr std::uint32_t kLookupRows = 10000;
inline SheetInputs lookup_sheet(const char* pattern) {
  SheetInputs inputs;
  for (std::uint32_t r = 0; r < kLookupRows; ++r) {
    inputs[{0, r}] = fmt::format("{}", r * 3);
    inputs[{1, r}] = fmt::format("item {}", r);
  }
  std::mt19937 random(4);
  for (std::uint32_t r = 0; r < kLookupRows; ++r) {
    const std::uint32_t key = static_cast<std::uint32_t>(random() % kLookupRows) * 3;
    inputs[{3, r}] = fmt::format(fmt::runtime(pattern), key);
  }
  return inputs;
}
inline constexpr const char* kExactVlookup = "=VLOOKUP({},$A$1:$B$10000,2,FALSE)";

// B5: two random columns and one conditional count or sum per row; `pattern` receives the row.
inline constexpr std::uint32_t kCriteriaRows = 10000;
inline SheetInputs criteria_sheet(const char* pattern) {
  SheetInputs inputs;
  std::mt19937 random(5);
  for (std::uint32_t r = 0; r < kCriteriaRows; ++r) {
    inputs[{0, r}] = fmt::format("{}", random() % 1000);
    inputs[{1, r}] = fmt::format("{}", random() % 100);
    inputs[{2, r}] = fmt::format(fmt::runtime(pattern), r + 1);
  }
  return inputs;
}
inline constexpr const char* kCountif = "=COUNTIF($A$1:$A$10000,A{})";
inline constexpr const char* kTwoPairSumifs =
    "=SUMIFS($B$1:$B$10000,$A$1:$A$10000,\">\"&A{0},$B$1:$B$10000,\"<50\")";

// B6: six columns of inputs and four of formulas per row (40 % formulas): neighbour
// arithmetic, row sums, IF, TEXT, DATE and "&".
inline SheetInputs realistic_sheet(unsigned seed, std::uint32_t rows = 20000) {
  SheetInputs inputs;
  inputs.reserve(std::size_t{rows} * 10);
  std::mt19937 random(seed);
  for (std::uint32_t r = 0; r < rows; ++r) {
    const std::uint32_t n = r + 1;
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

// B8: 100,000 rows of two random input columns (A: 1–1000, B: 0–99) and one formula per row
// over whole columns or the whole grid, its kind chosen by the row number modulo 20. Whole-
// column aggregates of A go in column C; a sum of its own column (a cycle) in D; sums and
// counts of the whole grid, which hold the formula itself (cycles as well), in E.
inline constexpr std::uint32_t kWholeColumnRows = 100000;
enum class WholeColumnKind {
  Countif,
  Sumif,
  Max,
  Min,
  Average,
  Sum,
  Count,
  OwnColumn,
  GridSum,
  GridCount
};

inline WholeColumnKind whole_column_kind(std::uint32_t row) {
  constexpr WholeColumnKind kKinds[20] = {
      WholeColumnKind::Countif, WholeColumnKind::Countif,  WholeColumnKind::Countif,
      WholeColumnKind::Countif, WholeColumnKind::Sumif,    WholeColumnKind::Sumif,
      WholeColumnKind::Sumif,   WholeColumnKind::Sumif,    WholeColumnKind::Max,
      WholeColumnKind::Max,     WholeColumnKind::Min,      WholeColumnKind::Min,
      WholeColumnKind::Average, WholeColumnKind::Average,  WholeColumnKind::Sum,
      WholeColumnKind::Sum,     WholeColumnKind::Count,    WholeColumnKind::OwnColumn,
      WholeColumnKind::GridSum, WholeColumnKind::GridCount};
  return kKinds[row % 20];
}

inline SheetInputs whole_column_sheet() {
  SheetInputs inputs;
  inputs.reserve(3 * std::size_t{kWholeColumnRows});
  std::mt19937 random(8);
  for (std::uint32_t r = 0; r < kWholeColumnRows; ++r) {
    const std::uint32_t n = r + 1;
    // A starts at 1: the criterion 0 would also match every empty cell of the column.
    const std::uint32_t a = 1 + random() % 1000, b = random() % 100;
    inputs[{0, r}] = fmt::format("{}", a);
    inputs[{1, r}] = fmt::format("{}", b);
    switch (whole_column_kind(r)) {
      case WholeColumnKind::Countif:
        inputs[{2, r}] = fmt::format("=COUNTIF($A$1:$A$1048576,A{})", n);
        break;
      case WholeColumnKind::Sumif:
        inputs[{2, r}] = fmt::format("=SUMIF($A$1:$A$1048576,A{},$B$1:$B$1048576)", n);
        break;
      case WholeColumnKind::Max:
        inputs[{2, r}] = "=MAX($A$1:$A$1048576)";
        break;
      case WholeColumnKind::Min:
        inputs[{2, r}] = "=MIN($A$1:$A$1048576)";
        break;
      case WholeColumnKind::Average:
        inputs[{2, r}] = "=AVERAGE($A$1:$A$1048576)";
        break;
      case WholeColumnKind::Sum:
        inputs[{2, r}] = "=SUM($A$1:$A$1048576)";
        break;
      case WholeColumnKind::Count:
        inputs[{2, r}] = "=COUNT($A$1:$A$1048576)";
        break;
      case WholeColumnKind::OwnColumn:
        inputs[{3, r}] = "=SUM($D$1:$D$1048576)";
        break;
      case WholeColumnKind::GridSum:
        inputs[{4, r}] = "=SUM(A1:XFD1048576)";
        break;
      case WholeColumnKind::GridCount:
        inputs[{4, r}] = "=COUNT(A1:XFD1048576)";
        break;
    }
  }
  return inputs;
}

}  // namespace quillo::bench
