#include <algorithm>
#include <vector>

#include "fill/series_rules.h"
#include "fill/series_values.h"
#include "model/number_text.h"

namespace quillo {

// Plain numbers: one source repeats, more continue their line. A time of day is a number like
// any other here, with its format kept; its display text ("06:00") would fill as nonsense.
// Sources of at most ten decimals give a series written at ten decimals, which keeps binary
// noise (0.1 + 0.2) out of the stored text; a source with more digits than that (a typed time,
// 3.14159265358979) makes the whole series keep every bit, so no number loses digits it had.
std::optional<std::vector<FillCell>> number_series(std::span<const FillSource> sources,
                                                   std::size_t count) {
  std::vector<double> values;
  values.reserve(sources.size());
  for (const FillSource& source : sources) {
    const FormatKind kind = source.format.kind;
    if (!source.value.is_number() || kind == FormatKind::Date) {
      return std::nullopt;
    }
    values.push_back(source.value.as_number());
  }
  const bool ten_decimals = std::ranges::all_of(
      values, [](double v) { return exact_number_text(v) == number_input_text(v); });
  const std::size_t n = sources.size();
  std::vector<FillCell> cells;
  reserve_fill_cells(cells, count);
  for (std::size_t k = 0; k < count; ++k) {
    const double value = n == 1 ? values[0] : linear_series_value(values, series_position(n, k));
    cells.push_back({ten_decimals ? number_input_text(value) : exact_number_text(value),
                     sources[k % n].format});
  }
  return cells;
}

}  // namespace quillo
