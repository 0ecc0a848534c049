#pragma once
// The sheet-tab menu's items and the six tab colours.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "grid/ui_metrics.h"
#include "runtime/ui/color.h"

namespace quillo {

// Codes 0 and 1 are the swatches: 0 clears the colour, 1 sets the colour of its value.
enum class TabMenuCode : std::uint8_t {
  ClearColour = 0,
  SetColour = 1,
  Rename = 2,
  Duplicate = 3,
  InsertSheet = 4,
  MoveLeft = 5,
  MoveRight = 6,
  Delete = 7,
};

// The six item rows, in menu order.
std::span<const TabMenuCode> tab_menu_item_codes();
// "Rename" ... "Delete"; both swatch codes share the caption "Colour".
std::string_view tab_menu_item_label(TabMenuCode code);
std::vector<std::string> tab_menu_labels();
// The widest item label by estimate_text_width, from 0.
double tab_menu_max_label_width(const UiMetrics& metrics);

inline constexpr std::uint32_t kTabColourCount = 6;
// Colour `index` modulo 6, opaque.
zarn::ui::Color tab_color_rgba(std::uint32_t index);

}  // namespace quillo
