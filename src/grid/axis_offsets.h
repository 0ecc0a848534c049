#pragma once
// Left (or top) edges of the columns (or rows) of the used extent. Most sizes are the
// default, so only the custom ones are kept, with running sums of their differences from
// the default: any edge, even of row 1,048,575, costs one binary search over the custom
// sizes, and rebuilding costs nothing per default-sized line.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace quillo {

class AxisOffsets {
 public:
  // `custom` holds (index, size) pairs; indices at or past `count` are ignored, and a size
  // that is not finite or is negative counts as 0 so that edges never decrease.
  void rebuild(std::uint32_t count, double default_size,
               std::vector<std::pair<std::uint32_t, double>> custom);

  // Lines laid out; the edges are indices 0 .. count, the last being the total size.
  std::uint32_t count() const { return count_; }
  double default_size() const { return default_size_; }
  // Edge i; past the extent the lines continue at the default size.
  double offset(std::uint64_t index) const;
  double total() const { return offset(count_); }

  // How many of the edges 0 .. count are <= x, and how many are < x.
  std::uint64_t count_at_or_below(double x) const;
  std::uint64_t count_below(double x) const;
  // The line (below count) whose half-open span [edge i, edge i+1) holds x.
  std::optional<std::uint32_t> line_at(double x) const;

 private:
  double delta_before(std::uint64_t index) const;

  std::uint32_t count_ = 0;
  double default_size_ = 0.0;
  std::vector<std::uint32_t> custom_index_;
  // custom_delta_[k]: sum of (size - default) over the first k custom lines.
  std::vector<double> custom_delta_{0.0};
};

// A size as layout uses it: not finite or negative counts as 0.
double usable_size(double size);

}  // namespace quillo
