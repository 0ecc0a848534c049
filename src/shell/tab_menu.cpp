/*
 * Holds the tab menu's six item codes in menu order and the six tab colours. From them it derives
 * the item captions, the caption list used for measuring and the widest caption. Layout, measuring
 * and painting all read this one order, so an item's row and its code agree everywhere.
 */
#include "shell/tab_menu.h"

#include <algorithm>
#include <array>

namespace quillo {
namespace {

// This order is the order of the item rows and of the labels measured for them.
constexpr std::array<TabMenuCode, 6> kItemCodes = {TabMenuCode::Rename,      TabMenuCode::Duplicate,
                                                   TabMenuCode::InsertSheet, TabMenuCode::MoveLeft,
                                                   TabMenuCode::MoveRight,   TabMenuCode::Delete};

constexpr std::array<std::array<std::uint8_t, 3>, kTabColourCount> kTabColours = {{
    {226, 91, 91},
    {224, 138, 42},
    {63, 187, 83},
    {84, 155, 245},
    {177, 108, 240},
    {226, 99, 176},
}};

}  // namespace

std::span<const TabMenuCode> tab_menu_item_codes() {
  return kItemCodes;
}

std::string_view tab_menu_item_label(TabMenuCode code) {
  switch (code) {
    case TabMenuCode::Rename:
      return "Rename";
    case TabMenuCode::Duplicate:
      return "Duplicate";
    case TabMenuCode::InsertSheet:
      return "Insert sheet";
    case TabMenuCode::MoveLeft:
      return "Move left";
    case TabMenuCode::MoveRight:
      return "Move right";
    case TabMenuCode::Delete:
      return "Delete";
    case TabMenuCode::ClearColour:
    case TabMenuCode::SetColour:
      break;
  }
  // Both swatch codes, and any value outside the named ones, fall through to "Colour".
  return "Colour";
}

std::vector<std::string> tab_menu_labels() {
  std::vector<std::string> labels;
  for (const TabMenuCode code : kItemCodes) labels.emplace_back(tab_menu_item_label(code));
  return labels;
}

double tab_menu_max_label_width(const UiMetrics& metrics) {
  double widest = 0.0;
  for (const TabMenuCode code : kItemCodes) {
    widest = std::max(widest, estimate_text_width(metrics, tab_menu_item_label(code)));
  }
  return widest;
}

zarn::ui::Color tab_color_rgba(std::uint32_t index) {
  // The modulo keeps any stored colour index in range, so index 8 gives colour 2.
  const auto& c = kTabColours[index % kTabColourCount];
  return zarn::ui::Color::rgb8(c[0], c[1], c[2]);
}

}  // namespace quillo
