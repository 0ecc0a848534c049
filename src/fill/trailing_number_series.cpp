#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fill/series_rules.h"
#include "fill/series_values.h"
#include "model/number_text.h"

namespace quillo {
namespace {

// A whole number in plain decimal, zero-filled on the left to `width` digits.
std::string counter_text(double value, std::size_t width) {
  std::string digits = fixed_decimal_text(value, 0);
  if (value >= 0 && digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

}  // namespace

// Texts that share a prefix and end in a number: the number counts on ("Item9" → "Item10").
std::optional<std::vector<FillCell>> trailing_number_series(std::span<const FillSource> sources,
                                                            std::size_t count) {
  std::string prefix;
  std::vector<double> numbers;
  numbers.reserve(sources.size());
  std::size_t width = 0;
  for (std::size_t j = 0; j < sources.size(); ++j) {
    const std::string text = cell_display_text(sources[j]);
    const std::size_t digits = count_trailing_digits(text);
    if (digits == 0) return std::nullopt;
    const std::string_view head = std::string_view(text).substr(0, text.size() - digits);
    const auto number = parse_decimal(std::string_view(text).substr(head.size()));
    if (!number || !std::isfinite(*number)) return std::nullopt;
    if (j == 0) {
      prefix = head;
      width = digits;
    } else if (head != prefix) {
      return std::nullopt;
    }
    width = std::min(width, digits);
    numbers.push_back(*number);
  }
  const std::size_t n = sources.size();
  std::vector<FillCell> cells;
  reserve_fill_cells(cells, count);
  for (std::size_t k = 0; k < count; ++k) {
    double value = std::round(series_value_at(numbers, series_position(n, k)));
    // Past the largest double the counter has no digits to write: copy the sources instead.
    if (!std::isfinite(value)) return std::nullopt;
    if (value == 0) value = 0;  // no "-0"
    cells.push_back({prefix + counter_text(value, width > 1 ? width : 0), sources[k % n].format});
  }
  return cells;
}

}  // namespace quillo
