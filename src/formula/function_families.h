#pragma once
// The six function families. A call's name is resolved to its entry once, when the formula is
// parsed; arguments arrive unevaluated so each function decides what to evaluate and in which
// order.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "formula/evaluator.h"

namespace quillo {

// Which arguments a function reads as ranges. A range anywhere else stands where one value is
// needed, and reads as "#VALUE!".
enum class RangeArguments : std::uint8_t {
  None,
  All,            // SUM(A1:A3, C1:C3)
  First,          // INDEX's
  Second,         // VLOOKUP's table, MATCH's
  FirstAndThird,  // SUMIF's range and sums
  FromThird,      // TEXTJOIN's texts
  Even,           // COUNTIFS's ranges, each before its criterion
  FirstAndOdd,    // SUMIFS's sums and ranges
};

// One function of a family's table.
struct FunctionEntry {
  std::string_view name;
  CellValue (*body)(EvalContext&, ArgList);
  RangeArguments ranges = RangeArguments::None;
  // Its value can change with nothing it reads changing (the clock): every recalculation
  // evaluates the formulas that call it again.
  bool is_volatile = false;
};

std::span<const FunctionEntry> aggregate_functions();
std::span<const FunctionEntry> logical_functions();
std::span<const FunctionEntry> math_functions();
std::span<const FunctionEntry> text_functions();
std::span<const FunctionEntry> lookup_functions();
std::span<const FunctionEntry> datetime_functions();

// Whether the argument at `index` (from 0) of a call to `entry` may be a range.
bool takes_range(const FunctionEntry& entry, std::size_t index);

// The entry of an upper-cased name, asking each family in turn; null when none knows it.
const FunctionEntry* find_function(std::string_view name);

}  // namespace quillo
