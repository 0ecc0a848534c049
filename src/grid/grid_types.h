#pragma once
// The small records that the grid hands around: selection ranges, cell writes, fill requests
// and the measured text metrics of the grid's two fonts.

#include <cstdint>
#include <optional>
#include <string>

namespace quillo {

namespace grid {

// One selection range: the anchor is where it was started, the active cell the corner that
// moves. The two are not ordered.
struct CellRange {
  std::uint32_t anchor_col = 0;
  std::uint32_t anchor_row = 0;
  std::uint32_t active_col = 0;
  std::uint32_t active_row = 0;
  friend bool operator==(const CellRange&, const CellRange&) = default;
};

}  // namespace grid

// An ordered block of cells, both corners inclusive.
struct CellBounds {
  std::uint32_t first_col = 0;
  std::uint32_t first_row = 0;
  std::uint32_t last_col = 0;
  std::uint32_t last_row = 0;
  friend bool operator==(const CellBounds&, const CellBounds&) = default;
};

CellBounds range_bounds(const grid::CellRange& range);

// A finished fill-handle drag: `target` lies below or to the right of `source`.
struct FillRequest {
  CellBounds source;
  CellBounds target;
  friend bool operator==(const FillRequest&, const FillRequest&) = default;
};

// One cell write handed back to the application; an empty text clears the cell.
struct GridEdit {
  std::uint32_t col = 0;
  std::uint32_t row = 0;
  std::string text;
  friend bool operator==(const GridEdit&, const GridEdit&) = default;
};

struct GridTextMetrics {
  double scale = 1.0;
  double cell_line_height = 17.5;    // "Ag" in the cell font
  double header_line_height = 15.0;  // "9999" in the header font
  double row_label_width = 28.0;     // "9999" in the header font
  double cell_padding = 8.0;
  double header_padding = 12.0;
  float cell_font_size = 14.0f;
  float header_font_size = 12.0f;
  friend bool operator==(const GridTextMetrics&, const GridTextMetrics&) = default;
};

}  // namespace quillo
