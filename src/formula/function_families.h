#pragma once
// The six function families. Each answers nothing for a name that is not its own; arguments
// arrive unevaluated so each function decides what to evaluate and in which order.

#include <optional>
#include <string_view>

#include "formula/evaluator.h"

namespace quillo {

using FamilyResult = std::optional<CellValue>;

FamilyResult call_aggregate_function(EvalContext& ctx, std::string_view name, ArgList args);
FamilyResult call_logical_function(EvalContext& ctx, std::string_view name, ArgList args);
FamilyResult call_math_function(EvalContext& ctx, std::string_view name, ArgList args);
FamilyResult call_text_function(EvalContext& ctx, std::string_view name, ArgList args);
FamilyResult call_lookup_function(EvalContext& ctx, std::string_view name, ArgList args);
FamilyResult call_datetime_function(EvalContext& ctx, std::string_view name, ArgList args);

// A family's table of functions, searched by exact name.
struct FunctionEntry {
  std::string_view name;
  CellValue (*body)(EvalContext&, ArgList);
};

template <std::size_t N>
FamilyResult dispatch_function(const FunctionEntry (&table)[N], EvalContext& ctx,
                               std::string_view name, ArgList args) {
  for (const FunctionEntry& entry : table) {
    if (entry.name == name) return entry.body(ctx, args);
  }
  return std::nullopt;
}

}  // namespace quillo
