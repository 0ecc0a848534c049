// IF and its relatives, SWITCH and the boolean combinators.

#include "formula/arguments.h"
#include "formula/function_families.h"

namespace quillo {

namespace {

CellValue error(FormulaError kind) {
  return CellValue::error(kind);
}

CellValue fn_if(EvalContext& ctx, ArgList args) {
  if (args.size() < 2) return error(FormulaError::Error);
  const CellValue condition = evaluate_expr(ctx, *args[0]);
  if (condition.is_error()) return condition;
  // Only the chosen branch is evaluated, and an error condition is returned before either. With no
  // third argument a false condition gives FALSE.
  if (value_to_bool(condition)) return evaluate_expr(ctx, *args[1]);
  if (args.size() >= 3) return evaluate_expr(ctx, *args[2]);
  return CellValue::boolean(false);
}

CellValue fn_ifs(EvalContext& ctx, ArgList args) {
  // Conditions are tried in order until one holds. An unpaired last argument is never read, and
  // when no condition holds the result is #N/A.
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    const CellValue condition = evaluate_expr(ctx, *args[i]);
    if (condition.is_error()) return condition;
    if (value_to_bool(condition)) return evaluate_expr(ctx, *args[i + 1]);
  }
  return error(FormulaError::NotAvailable);
}

template <bool kOnlyNotAvailable>
CellValue fn_iferror(EvalContext& ctx, ArgList args) {
  if (args.size() < 2) return error(FormulaError::Error);
  CellValue value = evaluate_expr(ctx, *args[0]);
  // IFERROR replaces any error, IFNA only NotAvailable; the fallback is evaluated only when it is
  // used.
  const bool replace =
      value.is_error() && (!kOnlyNotAvailable || value.as_error() == FormulaError::NotAvailable);
  return replace ? evaluate_expr(ctx, *args[1]) : value;
}

CellValue fn_switch(EvalContext& ctx, ArgList args) {
  if (args.empty()) return error(FormulaError::Error);
  const CellValue subject = evaluate_expr(ctx, *args[0]);
  // rest counts the arguments after the subject, and an odd rest leaves a default at the end.
  // SWITCH(x, 1, a, 2, b, d) has rest 5, compares 1 and 2, then returns d.
  const std::size_t rest = args.size() - 1;
  for (std::size_t i = 1; i + 1 < args.size(); i += 2) {
    // Values are compared one at a time and the first match returns, so later values are never
    // evaluated.
    if (values_equal(subject, evaluate_expr(ctx, *args[i])))
      return evaluate_expr(ctx, *args[i + 1]);
  }
  if (rest % 2 == 1) return evaluate_expr(ctx, *args.back());
  return error(FormulaError::NotAvailable);
}

CellValue fn_true(EvalContext&, ArgList) {
  return CellValue::boolean(true);
}
CellValue fn_false(EvalContext&, ArgList) {
  return CellValue::boolean(false);
}

enum class Combine { And, Or, Xor };

template <Combine kCombine>
CellValue fn_combine(EvalContext& ctx, ArgList args) {
  // AND holds when no argument read false, OR when at least one read true, XOR when an odd number
  // read true.
  const auto tally = bool_argument_values(ctx, args);
  if (!tally) return error(tally.error());
  switch (kCombine) {
    case Combine::And:
      return CellValue::boolean(tally->falses == 0);
    case Combine::Or:
      return CellValue::boolean(tally->trues > 0);
    case Combine::Xor:
      return CellValue::boolean(tally->trues % 2 == 1);
  }
  return error(FormulaError::Error);
}

CellValue fn_not(EvalContext& ctx, ArgList args) {
  if (args.size() != 1) return error(FormulaError::Error);
  const auto x = value_to_number(evaluate_expr(ctx, *args[0]));
  if (!x) return error(FormulaError::Value);
  // Any nonzero number gives FALSE and zero gives TRUE; a value that reads as no number is
  // #VALUE!.
  return CellValue::boolean(*x == 0.0);
}

constexpr FunctionEntry kLogicalFunctions[] = {
    {"IF", fn_if},
    {"IFS", fn_ifs},
    {"IFERROR", fn_iferror<false>},
    {"IFNA", fn_iferror<true>},
    {"SWITCH", fn_switch},
    {"TRUE", fn_true},
    {"FALSE", fn_false},
    {"AND", fn_combine<Combine::And>, RangeArguments::All},
    {"OR", fn_combine<Combine::Or>, RangeArguments::All},
    {"XOR", fn_combine<Combine::Xor>, RangeArguments::All},
    {"NOT", fn_not},
};

}  // namespace

std::span<const FunctionEntry> logical_functions() {
  return kLogicalFunctions;
}

}  // namespace quillo
