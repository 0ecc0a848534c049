#pragma once
// The six function families. A call's name is resolved to its entry once, when the formula is
// parsed; arguments arrive unevaluated so each function decides what to evaluate and in which
// order.

#include <span>
#include <string_view>

#include "formula/evaluator.h"

namespace quillo {

// One function of a family's table.
struct FunctionEntry {
  std::string_view name;
  CellValue (*body)(EvalContext&, ArgList);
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

// The entry of an upper-cased name, asking each family in turn; null when none knows it.
const FunctionEntry* find_function(std::string_view name);

}  // namespace quillo
