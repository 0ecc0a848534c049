// Rounding, logarithms, powers and the other one-number math functions.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "formula/function_families.h"
#include "formula/one_number.h"
#include "model/number_text.h"

namespace quillo {

namespace {

// Wraps a double-to-double function as a formula function. An error in the single argument comes
// back unchanged; otherwise the result is whatever kFn returns, NaN and infinities included.
CellValue error(FormulaError kind) {
  return CellValue::error(kind);
}

template <double (*kFn)(double)>
CellValue fn_unary(EvalContext& ctx, ArgList args) {
  const auto x = one_number(ctx, args);
  if (!x) return x.error();
  return CellValue::number(kFn(*x));
}

double abs_of(double x) {
  return std::fabs(x);
}
double sqrt_of(double x) {
  return std::sqrt(x);
}
double floor_of(double x) {
  return std::floor(x);
}
double ceil_of(double x) {
  return std::ceil(x);
}
double exp_of(double x) {
  return std::exp(x);
}
double ln_of(double x) {
  return std::log(x);
}
double log10_of(double x) {
  return std::log10(x);
}
double sign_of(double x) {
  // NaN passes through unchanged. Every other input is decided by its sign bit, not by comparing
  // it with zero.
  if (std::isnan(x)) return x;
  return std::signbit(x) ? -1 : 1;
}

CellValue fn_log(EvalContext& ctx, ArgList args) {
  // With no arguments the value is 0. The result is ln(x) divided by ln of the base, so ln10 is
  // the divisor for base 10.
  const CellValue value = args.empty() ? CellValue::number(0) : evaluate_expr(ctx, *args[0]);
  if (value.is_error()) return value;
  const auto x = value_to_number(value);
  if (!x) return error(FormulaError::Value);
  double divisor = std::numbers::ln10;
  if (args.size() >= 2) {
    // A second argument that has no number, an error included, leaves the base at 10.
    if (const auto base = value_to_number(evaluate_expr(ctx, *args[1]))) divisor = std::log(*base);
  }
  return CellValue::number(std::log(*x) / divisor);
}

CellValue fn_pi(EvalContext&, ArgList) {
  return CellValue::number(std::numbers::pi);
}

// 10^|d| by repeated squaring, as a reciprocal for negative d.
double power_of_ten(int digits) {
  double result = 1;
  double square = 10;
  // For digits = 5 (binary 101), result takes 10 and square becomes 100, then 10^4. The last bit
  // multiplies in 10^4, giving 10^5.
  for (unsigned n = static_cast<unsigned>(digits < 0 ? -digits : digits); n; n >>= 1) {
    if (n & 1) result *= square;
    square *= square;
  }
  return digits < 0 ? 1 / result : result;
}

enum class RoundMode { Nearest, TowardZero, AwayFromZero };

CellValue round_with_mode(EvalContext& ctx, ArgList args, RoundMode mode) {
  const auto x = one_number(ctx, args);
  if (!x) return x.error();
  double factor = 1;
  if (args.size() >= 2) {
    if (const auto d = value_to_number(evaluate_expr(ctx, *args[1]))) {
      // The clamp to ±308 keeps the factor a finite, nonzero double. A second argument without a
      // number keeps the factor at 1, which rounds to a whole number.
      factor = power_of_ten(std::clamp(saturating_cast<int>(*d), -308, 308));
    }
  }
  // Scaling moves the wanted digit to the units place. For ROUND(1234, -2) the factor is 0.01, y
  // is 12.34, rounded is 12, and 12 / 0.01 gives 1200.
  const double y = *x * factor;
  double rounded = y;
  switch (mode) {
    case RoundMode::Nearest:
      rounded = std::round(y);
      break;
    case RoundMode::TowardZero:
      rounded = std::trunc(y);
      break;
    case RoundMode::AwayFromZero:
      // ROUNDUP(-1.2) floors to -2 and ROUNDUP(1.2) ceils to 2, so both move away from zero.
      rounded = y < 0 ? std::floor(y) : std::ceil(y);
      break;
  }
  return CellValue::number(rounded / factor);
}

CellValue fn_round(EvalContext& ctx, ArgList args) {
  return round_with_mode(ctx, args, RoundMode::Nearest);
}
CellValue fn_rounddown(EvalContext& ctx, ArgList args) {
  return round_with_mode(ctx, args, RoundMode::TowardZero);
}
CellValue fn_roundup(EvalContext& ctx, ArgList args) {
  return round_with_mode(ctx, args, RoundMode::AwayFromZero);
}

// Exactly two numbers, errors of the first argument first.
std::expected<std::pair<double, double>, CellValue> two_numbers(EvalContext& ctx, ArgList args) {
  if (args.size() != 2) return std::unexpected(error(FormulaError::Error));
  CellValue a = evaluate_expr(ctx, *args[0]);
  // Both arguments are evaluated before either is checked, so the second is evaluated even when
  // the first is an error.
  CellValue b = evaluate_expr(ctx, *args[1]);
  if (a.is_error()) return std::unexpected(std::move(a));
  if (b.is_error()) return std::unexpected(std::move(b));
  const auto x = value_to_number(a);
  const auto y = value_to_number(b);
  if (!x || !y) return std::unexpected(error(FormulaError::Value));
  return std::pair{*x, *y};
}

CellValue fn_mod(EvalContext& ctx, ArgList args) {
  const auto ab = two_numbers(ctx, args);
  if (!ab) return ab.error();
  const auto [a, b] = *ab;
  if (b == 0) return error(FormulaError::DivZero);
  // The result takes the sign of the divisor. MOD(-7, 3) is -7 - 3 × floor(-2.33…), which is -7 +
  // 9 = 2. MOD(7, -3) is 7 - 9 = -2.
  return CellValue::number(a - b * std::floor(a / b));
}

CellValue fn_power(EvalContext& ctx, ArgList args) {
  const auto ab = two_numbers(ctx, args);
  if (!ab) return ab.error();
  return CellValue::number(std::pow(ab->first, ab->second));
}

// TRUNC shares ROUNDDOWN's toward-zero path, while INT and FLOOR floor. So TRUNC(-2.7) is -2 and
// INT(-2.7) is -3.
constexpr FunctionEntry kMathFunctions[] = {
    {"ABS", fn_unary<abs_of>},
    {"SQRT", fn_unary<sqrt_of>},
    {"INT", fn_unary<floor_of>},
    {"FLOOR", fn_unary<floor_of>},
    {"CEILING", fn_unary<ceil_of>},
    {"SIGN", fn_unary<sign_of>},
    {"EXP", fn_unary<exp_of>},
    {"LN", fn_unary<ln_of>},
    {"LOG10", fn_unary<log10_of>},
    {"LOG", fn_log},
    {"PI", fn_pi},
    {"ROUND", fn_round},
    {"ROUNDDOWN", fn_rounddown},
    {"TRUNC", fn_rounddown},
    {"ROUNDUP", fn_roundup},
    {"MOD", fn_mod},
    {"POWER", fn_power},
};

}  // namespace

// The table has static storage, so the returned span stays valid for the life of the program.
std::span<const FunctionEntry> math_functions() {
  return kMathFunctions;
}

}  // namespace quillo
