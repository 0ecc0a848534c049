#pragma once
// Extending a run of numbers: equal steps when the run has them, else the least-squares line.

#include <cstddef>
#include <cstdint>
#include <span>

namespace quillo {

// Positions beyond this are treated as this one, so a huge fill stays finite and exact.
inline constexpr std::uint64_t kMaxSeriesPosition = 4294967295u;

// The position of a new cell in the whole series: `sources` + `index`, capped.
std::uint64_t series_position(std::size_t sources, std::size_t index);

// The value at `position` (the first value sits at 0): a(0) + p × step when the differences
// are equal within a relative 1e-9, else the least-squares line; the mean when that line is
// undefined, 0 with no values.
double linear_series_value(std::span<const double> values, std::uint64_t position);

// As linear_series_value, except that one value counts up by one per position.
double series_value_at(std::span<const double> values, std::uint64_t position);

}  // namespace quillo
