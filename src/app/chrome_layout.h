#pragma once
// Where the shell's bands, popups and buttons are: the rectangles that layout places and the
// hit regions that layout and drawing record for the events that follow.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/ui/geometry.h"

namespace quillo {

using Rect = zarn::ui::Rect;

struct ToolbarButtonHit {
  std::string label;
  Rect rect;
  std::uint32_t command = 0;
  std::uint32_t parameter = 0;
  std::uint8_t menu = 0;
};
struct MenuItemHit {
  Rect rect;
  std::uint32_t command = 0;
  std::uint32_t parameter = 0;
};
struct SettingsOptionHit {
  Rect rect;
  std::uint8_t group = 0;
  std::uint8_t value = 0;
};
struct SheetTabHit {
  Rect rect;
  std::uint32_t sheet = 0;
};
struct TabMenuHit {
  Rect rect;
  std::uint32_t item = 0;
  std::uint32_t value = 0;
};
struct CardButtonHit {
  std::uint32_t action = 0;
  Rect rect;
};

// The bands and popups inside the bounds, in logical pixels; empty until laid out.
struct ShellRects {
  Rect toolbar;
  Rect grid;  // the grid's cells area
  Rect tab_band;
  Rect menu;  // the open toolbar menu
  Rect settings;
  Rect plus;  // the new-sheet button
  Rect tab_menu;
  Rect name_box;
  Rect fx;
  Rect formula_text;
};

// The hit regions recorded for the next events.
struct ShellHits {
  std::vector<ToolbarButtonHit> toolbar_buttons;
  std::vector<MenuItemHit> menu_items;
  std::vector<SettingsOptionHit> settings_options;
  std::vector<SheetTabHit> sheet_tabs;
  std::vector<TabMenuHit> tab_menu_items;
  std::vector<CardButtonHit> card_buttons;
  std::vector<double> formula_caret_stops;  // x of each caret stop in the formula text
};

class ChromeLayout {
 public:
  const Rect& bounds() const { return bounds_; }
  void set_bounds(const Rect& bounds) { bounds_ = bounds; }
  const ShellRects& rects() const { return rects_; }
  const ShellHits& hits() const { return hits_; }

 private:
  Rect bounds_;
  ShellRects rects_;
  ShellHits hits_;
};

}  // namespace quillo
