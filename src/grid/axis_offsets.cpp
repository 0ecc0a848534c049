/*
 * Gives the edges of the lines along one axis as index times the default size plus a prefix sum of
 * the custom sizes' differences from the default. rebuild sorts and deduplicates the custom sizes
 * into parallel index and running-delta arrays. offset adds the delta of the custom lines before
 * an edge. The two counting searches binary-search the edges through offset, and line_at builds on
 * count_at_or_below. rebuild has to run again whenever the count, the default or a custom size
 * changes.
 */
#include "grid/axis_offsets.h"

#include <algorithm>
#include <cmath>

namespace quillo {

double usable_size(double size) {
  return std::isfinite(size) && size > 0.0 ? size : 0.0;
}

void AxisOffsets::rebuild(std::uint32_t count, double default_size,
                          std::vector<std::pair<std::uint32_t, double>> custom) {
  count_ = count;
  default_size_ = usable_size(default_size);
  std::erase_if(custom, [&](const auto& entry) { return entry.first >= count; });
  std::sort(custom.begin(), custom.end());
  // Sorting orders equal indices by size, and unique keeps the first of each run, so the smallest
  // size given for a repeated index wins.
  custom.erase(std::unique(custom.begin(), custom.end(),
                           [](const auto& a, const auto& b) { return a.first == b.first; }),
               custom.end());
  custom_index_.clear();
  // The deltas start with 0 and so have one entry more than the indices.
  custom_delta_.assign(1, 0.0);
  custom_index_.reserve(custom.size());
  custom_delta_.reserve(custom.size() + 1);
  for (const auto& [index, size] : custom) {
    custom_index_.push_back(index);
    // With default 20 and custom {(2, 50), (5, 0)}, the deltas become 0, 30, 10.
    custom_delta_.push_back(custom_delta_.back() + (usable_size(size) - default_size_));
  }
}

double AxisOffsets::delta_before(std::uint64_t index) const {
  const auto end = std::lower_bound(custom_index_.begin(), custom_index_.end(), index,
                                    [](std::uint32_t a, std::uint64_t b) { return a < b; });
  // lower_bound counts the custom lines strictly before the edge, so in the example above
  // offset(2) = 40 and offset(3) = 60 + 30 = 90.
  return custom_delta_[static_cast<std::size_t>(end - custom_index_.begin())];
}

double AxisOffsets::offset(std::uint64_t index) const {
  // Clamping to count makes edges past the extent add only default sizes: offset(count + 2) =
  // total() + 2 × default.
  return static_cast<double>(index) * default_size_ +
         delta_before(std::min<std::uint64_t>(index, count_));
}

// Searches the edges 0 .. count, so the result lies in 0 .. count + 1; the 64-bit bounds keep
// count + 1 from overflowing.
std::uint64_t AxisOffsets::count_at_or_below(double x) const {
  // Edges never decrease, so the edges <= x are a prefix of 0 .. count.
  std::uint64_t lo = 0, hi = std::uint64_t{count_} + 1;
  while (lo < hi) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    if (offset(mid) <= x) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// Same search with a strict comparison; zero-size lines repeat an edge, and each repeat of an edge
// equal to x is counted by count_at_or_below but not here.
std::uint64_t AxisOffsets::count_below(double x) const {
  std::uint64_t lo = 0, hi = std::uint64_t{count_} + 1;
  while (lo < hi) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    if (offset(mid) < x) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

std::optional<std::uint32_t> AxisOffsets::line_at(double x) const {
  const std::uint64_t n = count_at_or_below(x);
  // n - 1 is the last line starting at or before x; it holds x when it is inside the extent
  // (its right edge is then > x by the count above).
  if (n == 0 || n - 1 >= count_) return std::nullopt;
  return static_cast<std::uint32_t>(n - 1);
}

}  // namespace quillo
