#pragma once
// Where the shell's bands, popups and buttons are: the rectangles that layout places and the
// hit regions that layout and drawing record for the events that follow. Layout runs every
// frame and rebuilds every list from empty, so the hits always match what was last drawn.
//
// Every rectangle stays inside the bounds whatever the window size, scale or measured metrics:
// what does not fit is cut at the edge (down to nothing) rather than drawn outside.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "grid/grid_types.h"
#include "grid/ui_metrics.h"
#include "model/conventions.h"
#include "runtime/ui/geometry.h"
#include "shell/annotation_command.h"
#include "shell/menu_command.h"
#include "shell/tab_menu.h"

namespace quillo {

using Rect = zarn::ui::Rect;

struct ToolbarButtonHit {
  std::string label;  // without the menu suffix
  Rect rect;
  std::optional<MenuCode> command;
  std::uint8_t parameter = 0;
  ToolbarMenu menu = ToolbarMenu::None;
};
struct MenuItemHit {
  Rect rect;
  MenuCommand command;
};

enum class SettingsGroup : std::uint8_t { Currency = 0, Date = 1, Clock = 2 };
// The value of a Default choice: 255 for currency and date style, 2 for the clock.
inline constexpr std::uint8_t kDefaultCurrencyValue = 255;
inline constexpr std::uint8_t kDefaultDateValue = 255;
inline constexpr std::uint8_t kDefaultClockValue = 2;

struct SettingsOptionHit {
  Rect rect;
  SettingsGroup group = SettingsGroup::Currency;
  std::uint8_t value = 0;
};
struct SheetTabHit {
  Rect rect;
  std::uint32_t sheet = 0;
};
// A tab-menu row or a colour swatch; the value is the colour of a SetColour swatch.
struct TabMenuHit {
  Rect rect;
  TabMenuCode code = TabMenuCode::Rename;
  std::uint32_t value = 0;
};
struct CardButtonHit {
  AnnotationCommand action;
  Rect rect;
};

// The bands and popups inside the bounds, in logical pixels; empty until laid out.
struct ShellRects {
  Rect toolbar;
  Rect formula_row;
  Rect grid;  // the grid's cells area
  Rect tab_band;
  Rect menu;  // the open toolbar menu
  Rect settings;
  std::array<double, 3> settings_group_y{};  // top of the currency, date and clock rows
  Rect plus;                                 // the new-sheet button
  // The buttons that scroll the tab strip back and forward; empty while every tab fits.
  Rect tabs_back;
  Rect tabs_forward;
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
  std::vector<TabMenuHit> tab_swatches;
  std::vector<CardButtonHit> card_buttons;
  std::vector<double> formula_caret_stops;  // x of each caret stop in the formula text
};

// What layout reads of the application: measures, sheets and which popup is open.
struct ShellLayoutInput {
  const UiMetrics& metrics;
  double scale = 1.0;  // the display scale
  std::span<const std::string> sheet_names;
  ToolbarMenu open_menu = ToolbarMenu::None;
  bool settings_open = false;
  std::optional<std::uint32_t> tab_menu;  // the sheet whose tab menu is open
  std::uint32_t active_sheet = 0;         // kept in view in the tab strip
  bool formula_view = false;
  EffectiveConventions conventions;  // what the Format menu's items carry
};

// The anchor of the annotation cards: the top just below the column header band, the right
// edge left of the scrollbar band, and the grid area's top and right.
struct CardsAnchor {
  double top = 0.0;
  double right = 0.0;
  double grid_top = 0.0;
  double grid_right = 0.0;
};

// The open menu's popup and its rows.
struct MenuLayout {
  Rect popup;
  std::vector<MenuItemHit> items;
};
MenuLayout layout_menu_items(const UiMetrics& metrics, const Rect& bounds, const Rect& anchor,
                             std::span<const MenuItem> items, double min_width);

// The cursor and limits of the settings options as they are placed row by row.
struct SettingsCursor {
  double row_start = 0.0;  // where each row, and each wrapped line, begins
  double wrap_limit = 0.0;
  double row_height = 0.0;
  double x = 0.0;
  double y = 0.0;
};
// Places one option at the cursor, wrapping first when it would end past the limit and is not
// the first of its line.
void push_settings_option(const UiMetrics& metrics, std::vector<SettingsOptionHit>& options,
                          SettingsCursor& cursor, std::string_view label, SettingsGroup group,
                          std::uint8_t value);

class ChromeLayout {
 public:
  const Rect& bounds() const { return bounds_; }
  void set_bounds(const Rect& bounds) { bounds_ = bounds; }
  const ShellRects& rects() const { return rects_; }
  const ShellHits& hits() const { return hits_; }
  // Whether the last layout folded the toolbar's last buttons into "More".
  bool toolbar_collapsed() const { return collapsed_; }
  // When the tabs do not all fit, the strip shows a run of them beside its scroll buttons and
  // "+": the first tab shown moves by `steps` (back when negative), within the tabs there are.
  // The next layout places them.
  void scroll_tabs(int steps);
  std::size_t first_tab_shown() const { return first_tab_; }

  // The bands, the toolbar buttons, the formula row, the tab strip, then the open popup.
  void layout_toolbar(const ShellLayoutInput& input);
  // The open toolbar menu, the settings panel and the tab menu; each list empty when closed.
  void layout_open_popup(const ShellLayoutInput& input);
  void layout_tab_menu(const ShellLayoutInput& input);

  // The rename editor over the tab of `sheet` (or over "+"): at least 150 x fit wide where
  // the window allows, never narrower than its tab.
  Rect tab_rename_rect(std::uint32_t sheet, const UiMetrics& metrics) const;
  CardsAnchor cards_anchor(const GridTextMetrics& grid) const;

  // ---- what drawing records ----
  void set_formula_caret_stops(std::vector<double> stops) {
    hits_.formula_caret_stops = std::move(stops);
  }
  // The caret stop nearest to x (the first of equal distances), 0 without stops.
  std::size_t formula_bar_caret_at(double x) const;
  void clear_card_buttons() { hits_.card_buttons.clear(); }
  void add_card_button(CardButtonHit hit) { hits_.card_buttons.push_back(std::move(hit)); }

 private:
  void layout_bands(const ShellLayoutInput& input, double scale);
  void layout_toolbar_buttons(const ShellLayoutInput& input, double scale);
  void layout_formula_row(const ShellLayoutInput& input);
  void layout_tab_strip(const ShellLayoutInput& input, double scale);
  void layout_toolbar_menu(const ShellLayoutInput& input);
  void layout_settings_panel(const ShellLayoutInput& input);

  Rect bounds_;
  ShellRects rects_;
  ShellHits hits_;
  bool collapsed_ = false;
  std::size_t first_tab_ = 0;
  std::size_t last_first_tab_ = 0;  // the furthest the strip scrolls
  // The active sheet the strip last brought into view; a newly active one is brought in.
  std::optional<std::uint32_t> shown_active_;
};

}  // namespace quillo
