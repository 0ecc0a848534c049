/*
 * Computes the value at a position along a run of numbers. Positions count from the first source,
 * so after n sources the first new cell sits at n. series_position builds these positions and caps
 * them at kMaxSeriesPosition. linear_series_value uses the first step when all steps agree within
 * tolerance, and otherwise a least-squares line over the indices 0 .. n − 1.
 */
#include "fill/series_values.h"

#include <algorithm>
#include <cmath>

namespace quillo {
namespace {

double capped_position(std::uint64_t position) {
  return static_cast<double>(std::min(position, kMaxSeriesPosition));
}

// Expects at least two values; values[1] is read unchecked.
bool has_equal_steps(std::span<const double> values) {
  const double step = values[1] - values[0];
  for (std::size_t j = 1; j + 1 < values.size(); ++j) {
    const double a = values[j];
    const double b = values[j + 1];
    // Decimal steps such as 0.1 differ slightly in binary; the tolerance grows with magnitude.
    const double tolerance = (std::max(std::fabs(a), std::fabs(b)) + 1) * 1e-9;
    // The negated comparison makes a NaN difference count as unequal.
    if (!(std::fabs((b - a) - step) <= tolerance)) return false;
  }
  return true;
}

double least_squares_value(std::span<const double> values, double p) {
  const double n = static_cast<double>(values.size());
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (std::size_t j = 0; j < values.size(); ++j) {
    const double x = static_cast<double>(j);
    sx += x;
    sy += values[j];
    sxx += x * x;
    sxy += x * values[j];
  }
  // With x = 0, 1, 2 and n = 3: sx = 3, sxx = 5, so d = 15 − 9 = 6. One value gives d = 0, and the
  // mean is returned.
  const double d = n * sxx - sx * sx;
  if (std::fabs(d) < 1e-12) return sy / n;
  const double slope = (n * sxy - sx * sy) / d;
  const double intercept = (sy - sx * slope) / n;
  return p * slope + intercept;
}

}  // namespace

std::uint64_t series_position(std::size_t sources, std::size_t index) {
  const std::uint64_t n = sources;
  const std::uint64_t k = index;
  // The test k ≥ max − n keeps n + k from overflowing; every position at or past the cap becomes
  // the cap itself.
  if (n >= kMaxSeriesPosition || k >= kMaxSeriesPosition - n) return kMaxSeriesPosition;
  return n + k;
}

double linear_series_value(std::span<const double> values, std::uint64_t position) {
  if (values.empty()) return 0;
  const double p = capped_position(position);
  if (values.size() >= 2 && has_equal_steps(values)) {
    return values[0] + p * (values[1] - values[0]);
  }
  return least_squares_value(values, p);
}

double series_value_at(std::span<const double> values, std::uint64_t position) {
  // A single value counts up by one: {5} at position 1 gives 6.
  if (values.size() == 1) return values[0] + capped_position(position);
  return linear_series_value(values, position);
}

}  // namespace quillo
