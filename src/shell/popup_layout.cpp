// The shell's popups: the open toolbar menu, the document settings panel and the tab menu.

#include <algorithm>
#include <array>
#include <string_view>

#include "model/currency.h"
#include "shell/chrome_layout.h"
#include "shell/layout_math.h"

namespace quillo {
namespace {

using shell_math::clip_to;
using shell_math::fit_inside;
using shell_math::length;

// Size floors for the popups, and the fixed side of a tab-colour swatch; each floor applies only
// when the measured size comes out smaller.
constexpr double kMenuRowMinHeight = 30.0;
constexpr double kSettingsMinWidth = 300.0;
constexpr double kSettingsMaxWidth = 440.0;
constexpr double kSettingsRowMinHeight = 26.0;
constexpr double kTabMenuMinWidth = 188.0;
constexpr double kSwatchSide = 20.0;

// Row height of the toolbar and tab menus is the label line plus medium spacing, with a floor of
// 30: a 17 line and 8 spacing give 25, so the row is 30.
double menu_row_height(const UiMetrics& m) {
  return length(std::max(m.label_line_height + m.space_m, kMenuRowMinHeight));
}

// Moves a laid-out popup inside the bounds and cuts its rows to it.
template <class Hit>
Rect settle_popup(const Rect& popup, const Rect& bounds, std::vector<Hit>& hits) {
  // fit_inside moves the popup into the bounds, and the same top-left shift goes to every row, so
  // rows keep their place inside the popup before they are clipped to it.
  const Rect fitted = fit_inside(popup, bounds);
  const double dx = fitted.x0 - popup.x0;
  const double dy = fitted.y0 - popup.y0;
  for (auto& hit : hits) hit.rect = clip_to(hit.rect.translated(dx, dy), fitted);
  return fitted;
}

// How many rows of height `h` fit in `room`: at least one, at most `count`.
std::size_t rows_that_fit(double room, double h, std::size_t count) {
  // With 100 of room and rows of 30, fit is 3.33, which gives three rows when count is 3 or more
  // and count otherwise. The negated test also catches negative room and a NaN from zero over
  // zero, and both give one row; a count of 0 counts as 1.
  const double fit = room / h;
  const std::size_t most = std::max<std::size_t>(count, 1);
  if (!(fit >= 1.0)) return 1;
  return fit >= static_cast<double>(most) ? most : static_cast<std::size_t>(fit);
}

// Cuts a popup that opens where it must (never over the control that opened it) and its rows
// to the bounds; only a window smaller than one row cuts anything.
template <class Hit>
Rect cut_popup(const Rect& popup, const Rect& bounds, std::vector<Hit>& hits) {
  // Unlike settle_popup nothing moves here: the popup is clipped to the bounds and each row to the
  // clipped popup.
  const Rect cut = clip_to(popup, bounds);
  for (auto& hit : hits) hit.rect = clip_to(hit.rect, cut);
  return cut;
}

}  // namespace

MenuLayout layout_menu_items(const UiMetrics& metrics, const Rect& bounds, const Rect& anchor,
                             std::span<const MenuItem> items, double min_width) {
  // Width is the widest label plus 2s on each side, at least min_width, but no wider than the
  // window less an xs margin on each side, and never under 1.
  const double s = length(metrics.space_s);
  const double xs = length(metrics.space_xs);
  const double h = menu_row_height(metrics);
  const double width =
      length(std::min(std::max(menu_max_label_width(metrics, items) + 4.0 * s, min_width),
                      std::max(bounds.width() - 2.0 * xs, 1.0)));
  // The menu opens below its button and never moves up over it: in a window too short for
  // its rows they continue in further columns, each row at full height.
  const double y0 = anchor.y1 + xs;
  // Room for rows runs from under the button to an xs margin above the window bottom, less the s
  // padding at top and bottom. For example, 7 items with room for 3 give 3 per column in 3
  // columns, and item 4 lands in column 1, row 1.
  const std::size_t per_column = rows_that_fit(bounds.y1 - xs - y0 - 2.0 * s, h, items.size());
  const std::size_t columns = (items.size() + per_column - 1) / per_column;
  const double total = width * static_cast<double>(std::max<std::size_t>(columns, 1));
  // The left edge lines up with the button, pulled left so all columns end an xs inside the right
  // edge; when the columns are wider than the window the left margin wins and the cut below trims
  // the right.
  const double x0 = std::max(std::min(anchor.x0, bounds.x1 - total - xs), bounds.x0 + xs);
  // The popup is as tall as the fullest column. With no items, per_column is 1 and columns is 0,
  // so the popup is one column wide and 2s tall with no rows.
  const std::size_t rows = std::min(items.size(), per_column);
  MenuLayout out;
  out.popup = {x0, y0, x0 + total, y0 + 2.0 * s + static_cast<double>(rows) * h};
  out.items.reserve(items.size());
  for (std::size_t k = 0; k < items.size(); ++k) {
    const double left = x0 + static_cast<double>(k / per_column) * width;
    const double top = y0 + s + static_cast<double>(k % per_column) * h;
    // Rows are inset by s on both sides of their column; the max keeps a row at zero width, not
    // negative, when the column is narrower than 2s.
    out.items.push_back({Rect{left + s, top, std::max(left + width - s, left + s), top + h},
                         menu_item_command(items[k])});
  }
  out.popup = cut_popup(out.popup, bounds, out.items);
  return out;
}

void push_settings_option(const UiMetrics& metrics, std::vector<SettingsOptionHit>& options,
                          SettingsCursor& cursor, std::string_view label, SettingsGroup group,
                          std::uint8_t value) {
  // An option is as wide as its text plus medium spacing on each side.
  const double width = length(estimate_text_width(metrics, label) + 2.0 * metrics.space_m);
  // Wraps only when the option would pass the limit and is not already first in its row, so an
  // option wider than the row sits alone in its own row. Wrapped rows in a group are space_s
  // apart, while next_row in the panel puts space_l between groups.
  if (cursor.x + width > cursor.wrap_limit && cursor.x != cursor.row_start) {
    cursor.x = cursor.row_start;
    cursor.y += cursor.row_height + length(metrics.space_s);
  }
  options.push_back(
      {{cursor.x, cursor.y, cursor.x + width, cursor.y + cursor.row_height}, group, value});
  cursor.x += width + length(metrics.space_s);
}

// Clears the menu and settings results first, so a popup closed since the last frame leaves no
// stale rectangles or hits; the tab menu clears its own. The steps read the toolbar button hits,
// the sheet tab hits and the plus rectangle as they currently stand.
void ChromeLayout::layout_open_popup(const ShellLayoutInput& input) {
  hits_.menu_items.clear();
  hits_.settings_options.clear();
  rects_.menu = {};
  rects_.settings = {};
  rects_.settings_group_y = {};
  layout_toolbar_menu(input);
  if (input.settings_open) layout_settings_panel(input);
  layout_tab_menu(input);
}

void ChromeLayout::layout_toolbar_menu(const ShellLayoutInput& input) {
  const auto contents = menu_contents(input.open_menu, input.formula_view, input.conventions);
  // An empty result leaves the menu rectangle and hits as they were just cleared.
  if (!contents) return;
  // A menu is anchored under its button; with no such button (More while the toolbar is not
  // folded) nothing is laid out.
  const auto button =
      std::ranges::find(hits_.toolbar_buttons, input.open_menu, &ToolbarButtonHit::menu);
  if (button == hits_.toolbar_buttons.end()) return;
  MenuLayout laid =
      layout_menu_items(input.metrics, bounds_, button->rect, contents->items, contents->min_width);
  rects_.menu = laid.popup;
  hits_.menu_items = std::move(laid.items);
}

void ChromeLayout::layout_settings_panel(const ShellLayoutInput& input) {
  const UiMetrics& m = input.metrics;
  const Rect& b = bounds_;
  const double l = length(m.space_l);
  const double xl = length(m.space_xl);
  // Width is the window less space_l on each side, capped at 440, but in a narrower window the 300
  // floor wins and settle_popup then moves and cuts the panel to fit.
  const double width =
      std::max(std::min(b.width() - 2.0 * l, kSettingsMaxWidth), kSettingsMinWidth);
  const double x0 = b.center().x - width / 2.0;
  const double row_height =
      length(std::max(m.label_line_height + m.space_s, kSettingsRowMinHeight));
  const double captions =
      std::max({estimate_text_width(m, "Currency"), estimate_text_width(m, "Date"),
                estimate_text_width(m, "Time")});

  SettingsCursor cursor;
  // Options start to the right of the widest group caption plus space_l, which leaves a column at
  // the left for the captions.
  cursor.row_start = x0 + xl + length(captions) + l;
  cursor.wrap_limit = x0 + width - xl;
  cursor.row_height = row_height;
  cursor.x = cursor.row_start;
  // y is relative to the panel top for now, starting below the heading line and its xl spacing;
  // every option and group y is shifted to the panel's final place at the end.
  cursor.y = xl + length(m.body_line_height) + xl;
  auto& options = hits_.settings_options;
  auto next_row = [&] {
    cursor.y += row_height + l;
    cursor.x = cursor.row_start;
  };

  // Each group's y is the top of its first row, which the painter uses to centre that group's
  // caption.
  rects_.settings_group_y[0] = cursor.y;
  push_settings_option(m, options, cursor, "Default", SettingsGroup::Currency,
                       kDefaultCurrencyValue);
  for (const Currency currency : kAllCurrencies) {
    push_settings_option(m, options, cursor, currency_code(currency), SettingsGroup::Currency,
                         static_cast<std::uint8_t>(currency));
  }
  next_row();
  rects_.settings_group_y[1] = cursor.y;
  constexpr std::array<std::string_view, 4> kDateLabels = {"ISO", "US", "EU", "Long"};
  push_settings_option(m, options, cursor, "Default", SettingsGroup::Date, kDefaultDateValue);
  for (std::uint8_t v = 0; v < kDateLabels.size(); ++v) {
    push_settings_option(m, options, cursor, kDateLabels[v], SettingsGroup::Date, v);
  }
  next_row();
  rects_.settings_group_y[2] = cursor.y;
  push_settings_option(m, options, cursor, "Default", SettingsGroup::Clock, kDefaultClockValue);
  push_settings_option(m, options, cursor, "24-hour", SettingsGroup::Clock, 0);
  push_settings_option(m, options, cursor, "12-hour", SettingsGroup::Clock, 1);

  // Height adds the top padding, the last row's top, one row, xl and the footer line: with xl 24,
  // a last row at 200, rows of 26 and a 14 footer, that is 24 + 200 + 26 + 24 + 14 = 288.
  const double height = xl + cursor.y + row_height + xl + length(m.small_line_height);
  const double y0 = b.center().y - height / 2.0;
  // Options were laid out from y 0, so adding y0 puts them in the vertically centred panel before
  // settle_popup shifts them again along with it.
  for (auto& option : options) option.rect = option.rect.translated(0.0, y0);
  const Rect panel{x0, y0, x0 + width, y0 + height};
  rects_.settings = settle_popup(panel, b, options);
  // Group ys stayed panel-relative, so adding the settled top gives them the same total shift the
  // options got from both steps.
  for (double& y : rects_.settings_group_y) y += rects_.settings.y0;
}

void ChromeLayout::layout_tab_menu(const ShellLayoutInput& input) {
  hits_.tab_menu_items.clear();
  hits_.tab_swatches.clear();
  rects_.tab_menu = {};
  if (!input.tab_menu) return;
  const UiMetrics& m = input.metrics;
  const Rect& b = bounds_;
  // Anchors on the tab of the sheet the menu was opened for, or on the plus button when that sheet
  // has no tab in the hit list.
  Rect anchor = rects_.plus;
  const auto tab = std::ranges::find(hits_.sheet_tabs, *input.tab_menu, &SheetTabHit::sheet);
  if (tab != hits_.sheet_tabs.end()) anchor = tab->rect;

  const double s = length(m.space_s);
  const double xs = length(m.space_xs);
  const double small = length(m.small_line_height);
  const double h = menu_row_height(m);
  const auto codes = tab_menu_item_codes();
  // Column width is the largest of three: the widest label plus 2s on each side, the swatch row
  // (s, seven 20-wide swatches with six xs gaps, then s), and the 188 floor. So the swatches
  // always fit in the first column.
  const double column = std::max(
      {tab_menu_max_label_width(m) + 4.0 * s, 2.0 * s + 6.0 * xs + 140.0, kTabMenuMinWidth});
  // Height reserved under the rows for the swatches: xs and s gaps, one small text line and the
  // swatch side.
  const double swatch_block = xs + s + small + kSwatchSide;
  // It opens above its tab and never moves down over it: in a window too short for its rows
  // they continue in a further column, each row at full height.
  const double y1 = anchor.y0 - xs;
  // Room runs from an xs margin under the window top to just above the tab, less the padding and
  // the swatch block; with six items and room for 4, the items form columns of 4 and 2.
  const std::size_t per_column =
      rows_that_fit(y1 - (b.y0 + xs) - 2.0 * s - swatch_block, h, codes.size());
  const std::size_t columns = (codes.size() + per_column - 1) / per_column;
  // Every column is as tall as per_column rows, which rows_that_fit never lets exceed the item
  // count.
  const double rows = static_cast<double>(per_column);
  const double width = column * static_cast<double>(columns);
  const double height = 2.0 * s + rows * h + swatch_block;
  // The bottom stays xs above the anchor. When the popup is too tall, its top is held at the
  // window's xs margin rather than the popup moving down over the tab.
  const double y0 = std::max(y1 - height, b.y0 + xs);
  // The left edge lines up with the anchor, pulled left to stay s inside the right edge, and the
  // xs left margin wins over both.
  const double x0 = std::max(std::min(anchor.x0, b.x1 - width - s), b.x0 + xs);
  const double x1 = x0 + width;

  for (std::size_t k = 0; k < codes.size(); ++k) {
    const double left = x0 + static_cast<double>(k / per_column) * column;
    const double top = y0 + s + static_cast<double>(k % per_column) * h;
    hits_.tab_menu_items.push_back({{left + s, top, left + column - s, top + h}, codes[k], 0});
  }
  // The swatch row's top is below the rows, an s gap, the small line and xs, which matches the
  // block reserved in the height.
  const double swatch_y = y0 + s + rows * h + s + small + xs;
  double x = x0 + s;
  auto swatch = [&](TabMenuCode code, std::uint32_t value) {
    hits_.tab_swatches.push_back(
        {{x, swatch_y, x + kSwatchSide, swatch_y + kSwatchSide}, code, value});
    x += kSwatchSide + xs;
  };
  // The clear swatch comes first with value 0, then one SetColour swatch for each colour index 0
  // to 5, each 20 wide and xs apart.
  swatch(TabMenuCode::ClearColour, 0);
  for (std::uint32_t v = 0; v < kTabColourCount; ++v) swatch(TabMenuCode::SetColour, v);

  // The bottom is never above the top: if the anchor sits within the top margin, the popup has
  // zero height and every hit is clipped away.
  const Rect popup{x0, y0, x1, std::max(y0, y1)};
  // Both cuts clip the same popup to the window and each hit list to it; the second result becomes
  // the menu rectangle.
  cut_popup(popup, b, hits_.tab_menu_items);
  rects_.tab_menu = cut_popup(popup, b, hits_.tab_swatches);
}

}  // namespace quillo
