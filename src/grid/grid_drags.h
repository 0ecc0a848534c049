#pragma once
// What a held pointer button is dragging. A press starts at most one drag and the release
// ends them all; point-mode drags belong to the editor's point reference.

#include <cstdint>
#include <optional>

#include "grid/grid_types.h"
#include "model/cell_address.h"

namespace quillo {

// A header border dragged to resize its column or row.
struct ResizeDrag {
  enum class Axis : std::uint8_t { kColumn, kRow };
  Axis axis = Axis::kColumn;
  std::uint32_t index = 0;
  double press = 0.0;
  double size_at_press = 0.0;
};

struct ScrollbarDrag {
  enum class Axis : std::uint8_t { kHorizontal, kVertical };
  Axis axis = Axis::kHorizontal;
  double press = 0.0;
  double scroll_at_press = 0.0;
};

// The fill handle dragged from `source` to the cell under the pointer.
struct FillDrag {
  CellBounds source;
  CellCoord end;
};

struct GridDrags {
  std::optional<ResizeDrag> resize;
  std::optional<ScrollbarDrag> scrollbar;
  std::optional<FillDrag> fill;
};

}  // namespace quillo
