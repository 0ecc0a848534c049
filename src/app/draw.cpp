// Drawing the window: the bands, the grid, the cards, the scrim, the status pill and the open
// popup, in that order, from what layout placed.

#include <algorithm>

#include "app/app.h"
#include "app/status_summary.h"
#include "grid/grid_editor.h"
#include "grid/grid_paint.h"
#include "runtime/ui/chrome.h"
#include "runtime/ui/frame_maps.h"
#include "shell/ui_metrics_measure.h"
#include "shell/window_paint.h"

namespace quillo {

namespace ui = zarn::ui;
namespace widget = zarn::ui::widget;

void QuilloApp::draw(widget::PaintCtx& ctx) {
  // draw_cards collects the card buttons again on every frame; clearing them first keeps buttons
  // from the last frame out of hit tests.
  chrome_.clear_card_buttons();
  // Measured before the kit is built from metrics_, so this frame already paints with any newly
  // measured metrics.
  draw_metrics(ctx.text, ctx.theme);
  const PaintKit kit{ctx.scene, ctx.transform, ctx.text, ctx.theme, metrics_};
  const ShellRects& rects = chrome_.rects();
  const ShellHits& hits = chrome_.hits();
  kit.fill(chrome_.bounds(), ctx.theme.colors.surface);
  paint_toolbar(kit, rects, hits.toolbar_buttons, popups_.open_menu());

  const std::string cell_name = grid_.selection().selection_text();
  const std::string text = active_cell_text(grid_);
  auto& name_box = popups_.name_box();
  const FormulaRowView row{.cell_name = cell_name,
                           .name_box = name_box ? &*name_box : nullptr,
                           .text = text,
                           .editing = grid_.editor() != nullptr,
                           .selection = editor_selection_range(grid_),
                           .caret = editor_cursor_char_index_if_editing(grid_)};
  // The caret stops the formula row returns are kept in the chrome for later hit tests on the row.
  chrome_.set_formula_caret_stops(paint_formula_row(kit, rects, row));

  paint_sheet_tabs(
      kit, rects, hits.sheet_tabs,
      {projection_.sheet_names(), projection_.tab_colors(), projection_.active_sheet()});
  paint_grid(grid_, ctx.scene, ctx.transform, ctx.text, ctx.theme);
  draw_cards(kit);
  draw_scrim(kit);
  draw_status_pill(kit);
  draw_popups(kit);
}

// Draws the frame first, then lays presence mist over each sheet tab where peers are. A tab whose
// sheet index is past the current name list is skipped.
void QuilloApp::paint(widget::PaintCtx& ctx) {
  draw(ctx);
  const auto& names = projection_.sheet_names();
  for (const SheetTabHit& tab : chrome_.hits().sheet_tabs) {
    if (tab.sheet >= names.size()) continue;
    for (const auto& peer : ctx.presence.peers_at({names[tab.sheet]})) {
      ctx.presence.draw_mist(ctx.scene, ctx.transform, tab.rect, peer);
    }
  }
}

void QuilloApp::draw_metrics(const ui::text_render::TextRenderer& renderer,
                             const ui::tokens::Theme& theme) {
  // Measuring runs on every frame. Comparing with the current metrics first means grid geometry
  // and metrics are only reset when a measurement actually differs.
  const auto labels = measured_labels(projection_.sheet_names(), projection_.conventions());
  UiMetrics measured = measure_ui_metrics(renderer, theme, labels);
  if (same_ui_metrics(measured, metrics_)) return;
  grid_.geometry().set_text_metrics(measured.grid);
  set_metrics(std::move(measured));
}

void QuilloApp::draw_cards(const PaintKit& kit) {
  const Rect& area = chrome_.rects().grid;
  const CardsAnchor anchor = chrome_.cards_anchor(metrics_.grid);
  std::vector<CardButtonHit> buttons;
  // Chart cards need both a derived sheet and the active cells, because their numbers are read
  // from those cells.
  if (const auto& derived = projection_.derived_sheet(); derived && projection_.active_cells()) {
    paint_chart_cards(kit, area, anchor, projection_.charts(),
                      card_chart_numbers(*derived, *projection_.active_cells()), buttons);
  }
  if (!projection_.comments().empty()) {
    // Only the first comment is given a card.
    paint_comment_card(kit, area, anchor, grid_.geometry().row_header_width(),
                       projection_.comments().front(), buttons);
  }
  for (auto& button : buttons) chrome_.add_card_button(std::move(button));
}

// Caches chart numbers. The cache is reused only while the derived heads, the derived sheet index
// and the shown charts all match. The shown charts are the first kMaxChartCards charts, or fewer
// when there are fewer.
const std::vector<std::vector<double>>& QuilloApp::card_chart_numbers(const DerivedSheet& derived,
                                                                      const SheetCellStore& cells) {
  const auto& all = projection_.charts();
  const std::span<const ChartRecord> shown(all.data(), std::min(all.size(), kMaxChartCards));
  const std::size_t sheet = projection_.derived_sheet_index();
  if (chart_numbers_ && chart_numbers_->heads == derived.heads && chart_numbers_->sheet == sheet &&
      std::ranges::equal(chart_numbers_->charts, shown)) {
    return chart_numbers_->numbers;
  }
  ChartNumbers fresh{derived.heads, sheet, {shown.begin(), shown.end()}, {}};
  for (const ChartRecord& chart : shown) fresh.numbers.push_back(chart_numbers(cells, chart));
  chart_numbers_ = std::move(fresh);
  return chart_numbers_->numbers;
}

void QuilloApp::draw_scrim(const PaintKit& kit) {
  // The scrim shows while loading_ is set, or while a persistence load has started but not
  // finished, except in screenshot-only mode.
  const bool starting = persistence_.load_started() && !persistence_.loaded() && !screenshot_only_;
  if (!loading_ && !starting) return;
  const Rect& area = chrome_.rects().grid;
  const auto& c = kit.colors();
  kit.fill(area, c.surface.multiply_alpha(0.88));
  const std::string_view text = "Opening workbook…";
  const ui::Size size = kit.renderer.measure(text, kit.body());
  // Centred on the grid area: for a text 200 wide in an area centred at x 500, it starts at x 400.
  kit.text(text, kit.body(), c.text, area.center().x - size.width / 2.0,
           area.center().y - size.height / 2.0);
}

void QuilloApp::draw_status_pill(const PaintKit& kit) {
  // Begins the status frame before the summary is read, even on frames where no pill gets drawn.
  status_.begin_frame();
  const auto text = status_summary_text(status_, grid_, projection_);
  if (!text) return;
  const UiMetrics& m = metrics_;
  const auto style = kit.label();
  const ui::Size pill = ui::status_bubble::StatusBubble::pill_size(kit.renderer, *text, style);
  // The pill is at least one label line plus space_s above and below, however small the measured
  // pill is.
  const double height = std::max(pill.height, m.label_line_height + 2.0 * m.space_s);
  const Rect& b = chrome_.bounds();
  const double x1 = b.x1 - m.space_m;
  const double x0 = x1 - pill.width;
  // The pill's bottom sits 16 plus space_s above the bottom of the grid area, and its right edge
  // sits space_m inside the window.
  const double y1 = chrome_.rects().grid.y1 - 16.0 - m.space_s;
  const double y0 = y1 - height;

  const auto now = ui::clock::now();
  // The hover zone reaches 40 left of and 24 above the pill, right to the window edge and down to
  // the top of the tab band. A pinned status always counts as hovered.
  const bool hovered =
      status_.pinned() || (pointer_.x >= x0 - 40.0 && pointer_.y >= y0 - 24.0 &&
                           pointer_.x < b.x1 && pointer_.y < chrome_.rects().tab_band.y0);
  status_.set_hovered(hovered, now);
  double alpha = 0.0;
  // With reduced motion there is no fade: the pill is drawn fully opaque while visible and not at
  // all otherwise.
  if (reduced_motion_) {
    if (!status_.bubble().is_visible(now)) return;
    alpha = 1.0;
  } else {
    alpha = status_.bubble().alpha(now);
    // Written as a negation so that a NaN alpha also skips drawing.
    if (!(alpha > 0.0)) return;
  }
  // The layer is padded 12 horizontally and 14 vertically around the pill, and this padded area is
  // the one recorded as drawn.
  const Rect area{x0 - 12.0, y0 - 14.0, x1 + 12.0, y1 + 14.0};
  kit.scene.push_layer(ui::scene::Blend::Normal, alpha, kit.base, area);
  ui::status_bubble::StatusBubble::draw_pill(kit.scene, kit.base, kit.renderer, kit.theme,
                                             {x0, y0, x1, y1}, *text, style);
  kit.scene.pop_layer();
  status_.set_drawn(area);
}

void QuilloApp::draw_popups(const PaintKit& kit) {
  const ShellRects& rects = chrome_.rects();
  const ShellHits& hits = chrome_.hits();
  if (popups_.open_menu() != ToolbarMenu::None) {
    // The active format's kind is passed on as a MenuCode through its underlying byte.
    const auto kind = static_cast<std::uint8_t>(status_.active_format().kind);
    paint_toolbar_menu(kit, rects.menu, hits.menu_items, static_cast<MenuCode>(kind), pointer_,
                       popups_.cursor());
  }
  if (popups_.settings_open()) {
    const WorkbookConventions& chosen = projection_.settings();
    const std::string label = number_format_label(active_cell_format(grid_, projection_));
    const SettingsView view{
        .currency =
            chosen.currency ? static_cast<std::uint8_t>(*chosen.currency) : kDefaultCurrencyValue,
        .date =
            chosen.date_format ? static_cast<std::uint8_t>(*chosen.date_format) : kDefaultDateValue,
        .clock = chosen.time_format ? static_cast<std::uint8_t>(*chosen.time_format)
                                    : kDefaultClockValue,
        .active_format_label = label,
        .cursor = popups_.cursor()};
    paint_settings_panel(kit, chrome_.bounds(), rects, hits.settings_options, view);
  }
  if (const auto sheet = popups_.tab_menu()) {
    const auto& colours = projection_.tab_colors();
    // A tab menu for a sheet index past the colour list shows no current colour instead of reading
    // out of range.
    const std::optional<std::uint32_t> current =
        *sheet < colours.size() ? colours[*sheet] : std::nullopt;
    paint_tab_menu(kit, rects.tab_menu, hits.tab_menu_items, hits.tab_swatches, current, pointer_,
                   popups_.cursor());
  }
  if (auto& rename = popups_.tab_rename()) {
    // The label's text size is set only when it differs from the metrics.
    if (rename->label.text_size() != metrics_.label_font_size) {
      rename->label.set_text_size(metrics_.label_font_size);
    }
    rename->label.apply_layout_external(rename->rect);
    auto maps = widget::new_frame_maps();
    rename->label.draw(kit.scene, kit.base, kit.renderer, kit.theme, maps);
  }
  if (palette_.is_open()) {
    const Rect& b = chrome_.bounds();
    // A translucent black veil covers the whole window beneath the palette.
    kit.fill(b, ui::Color::black().with_alpha(110.0 / 255.0));
    const ui::Size size = palette_.desired_size();
    const double x0 = b.center().x - size.width / 2.0;
    // The palette's top sits 12% of the window height below the top, but at least 24: a window 800
    // high gives 96, and one 150 high gives 24 rather than 18.
    const double y0 = b.y0 + std::max(b.height() * 0.12, 24.0);
    palette_.set_rect({x0, y0, x0 + size.width, y0 + size.height});
    auto maps = widget::new_frame_maps();
    palette_.draw(kit.scene, kit.base, kit.renderer, kit.theme, maps);
  }
}

}  // namespace quillo
