#pragma once
// Painting the shell around the grid from what layout placed: the toolbar, the formula row,
// the sheet tabs, the annotation cards and the popups. The painters read the recorded
// rectangles and hit lists and never move them; what the next events need from drawing (card
// buttons, the formula text's caret stops) is handed back.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/annotations.h"
#include "grid/sheet_cell_store.h"
#include "model/cell_map.h"
#include "model/cell_value.h"
#include "runtime/ui/text_input.h"
#include "shell/chrome_layout.h"
#include "shell/paint_kit.h"

namespace quillo {

// The band, its buttons (the open menu's button lit) and its bottom edge.
void paint_toolbar(const PaintKit& kit, const ShellRects& rects,
                   std::span<const ToolbarButtonHit> buttons, ToolbarMenu open_menu);

struct FormulaRowView {
  std::string_view cell_name;  // the closed name box shows the selection
  zarn::ui::widget::text_input::TextInput* name_box = nullptr;  // the open one
  std::string_view text;                                        // the active cell's text
  bool editing = false;
  std::optional<std::pair<std::size_t, std::size_t>> selection;  // characters
  std::optional<std::size_t> caret;                              // character index
};
// The name box, the "fx" label and the formula text; answers the formula text's caret stops.
std::vector<double> paint_formula_row(const PaintKit& kit, const ShellRects& rects,
                                      const FormulaRowView& view);
// x of the caret before each character of `text` and after the last, from `x0`, up to the first
// stop past `visible_x1`: nothing further is shown, so nothing further is measured.
std::vector<double> formula_caret_stops(const PaintKit& kit, std::string_view text, double x0,
                                        double visible_x1);

struct TabStripView {
  std::span<const std::string> sheet_names;
  std::span<const std::optional<std::uint32_t>> tab_colors;
  std::size_t active_sheet = 0;
};
void paint_sheet_tabs(const PaintKit& kit, const ShellRects& rects,
                      std::span<const SheetTabHit> tabs, const TabStripView& view);

// Card heights from the metrics (176 and 178 with the defaults).
double chart_card_height(const UiMetrics& metrics);
double comment_card_height(const UiMetrics& metrics);
// The first `limit` numbers of the chart's range in row-major order, walking only what is
// stored: the cost follows the smaller of the range and the stored cells, never the range.
std::vector<double> chart_numbers(const SheetCellStore& cells, const ChartRecord& chart,
                                  std::size_t limit = 48);
inline constexpr std::size_t kMaxChartCards = 3;
// Up to three chart cards down the right of the grid, each wholly inside it, plotting
// `numbers[k]` for chart k; their buttons are appended to `buttons`.
void paint_chart_cards(const PaintKit& kit, const Rect& grid_area, const CardsAnchor& anchor,
                       std::span<const ChartRecord> charts,
                       std::span<const std::vector<double>> numbers,
                       std::vector<CardButtonHit>& buttons);
void paint_comment_card(const PaintKit& kit, const Rect& grid_area, const CardsAnchor& anchor,
                        double row_header_width, const CommentThread& thread,
                        std::vector<CardButtonHit>& buttons);

// A list row's look by state: a fill and maybe an outline, from the shell chrome's tiers.
void paint_selection_outline(zarn::ui::scene::Scene& scene, const zarn::ui::Affine& transform,
                             const zarn::ui::tokens::Theme& theme, const Rect& rect, bool selected,
                             bool hovered);
// The label of a toolbar-menu item by its code.
std::string_view menu_item_label(MenuCode code);
// `selected_code` marks the item of the active cell's format kind. The item under the pointer
// and the keyboard's item (`cursor`, counted over the popup's items) are lit alike.
void paint_toolbar_menu(const PaintKit& kit, const Rect& popup, std::span<const MenuItemHit> items,
                        std::optional<MenuCode> selected_code, zarn::ui::Point pointer,
                        std::optional<std::size_t> cursor);

struct SettingsView {
  std::uint8_t currency = kDefaultCurrencyValue;
  std::uint8_t date = kDefaultDateValue;
  std::uint8_t clock = kDefaultClockValue;
  std::string_view active_format_label;
  std::optional<std::size_t> cursor;  // the keyboard's option
};
std::string settings_option_label(SettingsGroup group, std::uint8_t value);
void paint_settings_panel(const PaintKit& kit, const Rect& bounds, const ShellRects& rects,
                          std::span<const SettingsOptionHit> options, const SettingsView& view);

void paint_tab_menu(const PaintKit& kit, const Rect& popup, std::span<const TabMenuHit> items,
                    std::span<const TabMenuHit> swatches,
                    std::optional<std::uint32_t> current_colour, zarn::ui::Point pointer,
                    std::optional<std::size_t> cursor);

}  // namespace quillo
