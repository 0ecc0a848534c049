/*
 * Tests AxisOffsets, which maps line indices on one grid axis to pixel edges and back. `rebuild`
 * takes a line count, a default size and sparse per-line sizes. `offset` gives a line's leading
 * edge and `total` the extent, and the count and `line_at` queries turn a position back into
 * lines. The cases cover zero-width lines, unusable sizes, indices past the extent, and a full
 * axis of 1048576 rows.
 */
#include "grid/axis_offsets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillo {
namespace {

// Ten lines of 10 with line 2 at 30, line 5 at 0 and line 7 at 15; line 12 lies past the
// extent and must be ignored.
AxisOffsets sample() {
  AxisOffsets axis;
  // The sizes are given out of order, and index 12 lies beyond the count of 10.
  axis.rebuild(10, 10.0, {{7, 15.0}, {2, 30.0}, {5, 0.0}, {12, 99.0}});
  return axis;
}

TEST(AxisOffsets, EdgesAddCustomDifferencesToTheDefault) {
  const AxisOffsets axis = sample();
  struct Case {
    std::uint64_t index;
    double edge;
  };
  // Worked: edge 3 = 10 + 10 + 30 = 50; edge 6 = 50 + 10 + 10 + 0 = 70; edge 8 = 70 + 10 + 15 =
  // 95.
  for (const Case& c : {Case{0, 0.0}, Case{2, 20.0}, Case{3, 50.0}, Case{5, 70.0}, Case{6, 70.0},
                        Case{7, 80.0}, Case{8, 95.0}, Case{10, 115.0},
                        // past the extent lines continue at the default size
                        Case{11, 125.0}, Case{13, 145.0}}) {
    EXPECT_DOUBLE_EQ(axis.offset(c.index), c.edge) << "edge " << c.index;
  }
  EXPECT_DOUBLE_EQ(axis.total(), 115.0);
}

TEST(AxisOffsets, CountsAndLinesAtBoundaries) {
  const AxisOffsets axis = sample();
  struct Case {
    double x;
    std::uint64_t at_or_below, below;
    std::optional<std::uint32_t> line;
  };
  // Edges run 0,10,20,50,60,70,70,80,95,105,115. At 70, seven edges are at or below and five are
  // below. `line_at` gives the line whose span starts at or before x, and none below 0 or at the
  // total.
  for (const Case& c : {
           Case{-1.0, 0, 0, std::nullopt},
           Case{0.0, 1, 0, 0u},
           Case{19.999, 2, 2, 1u},
           Case{20.0, 3, 2, 2u},
           Case{50.0, 4, 3, 3u},
           // line 5 has no width: a point on its edge belongs to line 6
           Case{70.0, 7, 5, 6u},
           Case{114.9, 10, 10, 9u},
           Case{115.0, 11, 10, std::nullopt},
           Case{1e9, 11, 11, std::nullopt},
       }) {
    EXPECT_EQ(axis.count_at_or_below(c.x), c.at_or_below) << "x " << c.x;
    EXPECT_EQ(axis.count_below(c.x), c.below) << "x " << c.x;
    EXPECT_EQ(axis.line_at(c.x), c.line) << "x " << c.x;
  }
}

TEST(AxisOffsets, UnusableSizesCountAsZero) {
  AxisOffsets axis;
  axis.rebuild(4, 10.0,
               {{1, std::numeric_limits<double>::quiet_NaN()},
                {2, -50.0},
                {3, std::numeric_limits<double>::infinity()}});
  EXPECT_DOUBLE_EQ(axis.total(), 10.0);
  EXPECT_EQ(axis.line_at(5.0), 0u);
}

TEST(AxisOffsets, WholeGridRowsAreCheapAndExact) {
  AxisOffsets axis;
  axis.rebuild(1048576, 26.0, {{1048575, 60.0}, {0, 30.0}});
  EXPECT_DOUBLE_EQ(axis.offset(1048575), 1048575.0 * 26.0 + 4.0);
  EXPECT_DOUBLE_EQ(axis.total(), 1048576.0 * 26.0 + 38.0);
  EXPECT_EQ(axis.line_at(axis.total() - 1.0), 1048575u);
  EXPECT_EQ(axis.line_at(axis.total()), std::nullopt);
}

}  // namespace
}  // namespace quillo
