// The numbers a chart card plots, read from the stored cells of its range.

#include <algorithm>
#include <tuple>

#include "shell/window_paint.h"

namespace quillo {

std::vector<double> chart_numbers(const SheetCellStore& cells, const ChartRecord& chart,
                                  std::size_t limit) {
  const std::uint32_t c0 = std::min(chart.c0, chart.c1), c1 = std::max(chart.c0, chart.c1);
  const std::uint32_t r0 = std::min(chart.r0, chart.r1), r1 = std::max(chart.r0, chart.r1);
  const std::uint64_t area = (std::uint64_t{c1} - c0 + 1) * (std::uint64_t{r1} - r0 + 1);
  std::vector<double> out;
  if (limit == 0) return out;

  // A small range is probed cell by cell in row order and stops at the limit.
  if (area <= cells.value_count()) {
    for (std::uint64_t r = r0; r <= r1; ++r) {
      for (std::uint64_t c = c0; c <= c1; ++c) {
        const CellValue* found =
            cells.value(CellCoord{static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(r)});
        if (found == nullptr || !found->is_number()) continue;
        out.push_back(found->as_number());
        if (out.size() == limit) return out;
      }
    }
    return out;
  }

  // A large one walks the stored cells instead, keeping the first `limit` in row order in a
  // heap whose top is the last of them, so most cells cost one comparison.
  struct Found {
    std::uint32_t row, col;
    double value;
  };
  const auto before = [](const Found& a, const Found& b) {
    return std::tie(a.row, a.col) < std::tie(b.row, b.col);
  };
  std::vector<Found> kept;
  kept.reserve(limit);
  cells.for_each_value([&](CellCoord cell, const CellValue& value) {
    if (cell.col < c0 || cell.col > c1 || cell.row < r0 || cell.row > r1) return;
    if (!value.is_number()) return;
    const Found found{cell.row, cell.col, value.as_number()};
    if (kept.size() < limit) {
      kept.push_back(found);
      std::push_heap(kept.begin(), kept.end(), before);
    } else if (before(found, kept.front())) {
      std::pop_heap(kept.begin(), kept.end(), before);
      kept.back() = found;
      std::push_heap(kept.begin(), kept.end(), before);
    }
  });
  std::sort_heap(kept.begin(), kept.end(), before);
  out.reserve(kept.size());
  for (const Found& found : kept) out.push_back(found.value);
  return out;
}

}  // namespace quillo
