// The toolbar menu and the sheet-tab menu: panels of rows, plus the tab menu's colour swatches.

#include <algorithm>
#include <array>

#include "runtime/ui/chrome.h"
#include "shell/panel_chrome.h"
#include "shell/tab_menu.h"
#include "shell/window_paint.h"

namespace quillo {

namespace ui = zarn::ui;

// Picks a fill and an optional outline from the theme's selection tier. The rect is normalised
// with min/max so reversed corners still work, then inset 2 units top and bottom so that
// neighbouring rows' highlights do not touch.
void paint_selection_outline(ui::scene::Scene& scene, const ui::Affine& transform,
                             const ui::tokens::Theme& theme, const Rect& rect, bool selected,
                             bool hovered) {
  const auto tier = ui::chrome::shell::selection_tier(theme, selected, hovered);
  const ui::RoundedRect row{{std::min(rect.x0, rect.x1), std::min(rect.y0, rect.y1) + 2.0,
                             std::max(rect.x0, rect.x1), std::max(rect.y0, rect.y1) - 2.0},
                            theme.radius.small};
  // A fill with zero alpha is skipped, so a plain row draws nothing.
  if (tier.fill.a > 0.0) scene.fill(transform, row, tier.fill);
  if (tier.outline) {
    scene.stroke(ui::scene::Stroke::solid(1.0), transform, ui::chrome::surface::edge_outline(row),
                 *tier.outline);
  }
}

// Format codes index kFormats by their value, which is within 0 to 7 once is_format_code passes.
// FormulaView gets a neutral label here; the accessible node replaces it with one that depends on
// the state. Any value without a case gives an empty string, which PaintKit::text does not draw.
std::string_view menu_item_label(MenuCode code) {
  static constexpr std::array<std::string_view, 8> kFormats = {
      "General", "Number", "Currency", "Percent", "Date", "Time", "Boolean", "Text"};
  if (is_format_code(code)) return kFormats[static_cast<std::size_t>(code)];
  switch (code) {
    case MenuCode::NewSheet:
      return "New sheet";
    case MenuCode::ImportCsv:
      return "Import CSV";
    case MenuCode::ExportCsv:
      return "Export CSV";
    case MenuCode::ImportXlsx:
      return "Import Excel (.xlsx)";
    case MenuCode::ExportXlsx:
      return "Export Excel (.xlsx)";
    case MenuCode::ImportOds:
      return "Import Calc (.ods)";
    case MenuCode::ExportOds:
      return "Export Calc (.ods)";
    case MenuCode::ClearFormat:
      return "Clear format";
    case MenuCode::DocumentSettings:
      return "Document settings";
    case MenuCode::FormulaView:
      return "Show/hide formulas";
    case MenuCode::AutoSum:
      return "AutoSum";
    default:
      return "";
  }
}

void paint_toolbar_menu(const PaintKit& kit, const Rect& popup, std::span<const MenuItemHit> items,
                        std::optional<MenuCode> selected_code, ui::Point pointer,
                        std::optional<std::size_t> cursor) {
  // With no rows there is no panel at all.
  if (items.empty()) return;
  paint_panel_chrome(kit.scene, {popup, kit.theme.radius.medium}, kit.theme, kit.base);
  for (std::size_t k = 0; k < items.size(); ++k) {
    const MenuItemHit& item = items[k];
    // A row shows as selected when its code equals selected_code; it shows as hovered under the
    // pointer or at keyboard cursor index k.
    paint_selection_outline(kit.scene, kit.base, kit.theme, item.rect,
                            selected_code == item.command.code,
                            item.rect.contains(pointer) || cursor == k);
    // The label is inset by space_s and centred vertically by middle_y.
    kit.text(menu_item_label(item.command.code), kit.label(), kit.colors().text,
             item.rect.x0 + kit.metrics.space_s,
             middle_y(item.rect.y0, item.rect.height(), kit.metrics.label_line_height));
  }
}

void paint_tab_menu(const PaintKit& kit, const Rect& popup, std::span<const TabMenuHit> items,
                    std::span<const TabMenuHit> swatches,
                    std::optional<std::uint32_t> current_colour, ui::Point pointer,
                    std::optional<std::size_t> cursor) {
  if (items.empty()) return;
  const auto& c = kit.colors();
  const UiMetrics& m = kit.metrics;
  const double radius = kit.theme.radius.small;
  paint_panel_chrome(kit.scene, {popup, kit.theme.radius.medium}, kit.theme, kit.base);
  for (std::size_t k = 0; k < items.size(); ++k) {
    const TabMenuHit& item = items[k];
    // Tab menu rows are never shown as selected, only as hovered.
    paint_selection_outline(kit.scene, kit.base, kit.theme, item.rect, false,
                            item.rect.contains(pointer) || cursor == k);
    kit.text(tab_menu_item_label(item.code), kit.label(),
             item.code == TabMenuCode::Delete ? c.error : c.text, item.rect.x0 + m.space_s,
             middle_y(item.rect.y0, item.rect.height(), m.label_line_height));
  }
  if (swatches.empty()) return;
  // The "Colour" caption ends space_xs above the first swatch's top: its y is that top minus
  // space_xs and one small line.
  kit.text("Colour", kit.small(), c.text_muted, popup.x0 + 2.0 * m.space_s,
           swatches.front().rect.y0 - m.space_xs - m.small_line_height);
  for (std::size_t k = 0; k < swatches.size(); ++k) {
    const TabMenuHit& swatch = swatches[k];
    const Rect& r = swatch.rect;
    const bool set = swatch.code == TabMenuCode::SetColour;
    // A SetColour swatch is filled with its palette colour. Any other swatch is drawn as a card
    // crossed by a diagonal slash, inset 3 units, from bottom-left to top-right.
    if (set) {
      kit.fill_rounded(r, radius, tab_color_rgba(swatch.value));
    } else {
      kit.card(r, c.surface, radius);
      kit.stroke(1.0, ui::Line{{r.x0 + 3.0, r.y1 - 3.0}, {r.x1 - 3.0, r.y0 + 3.0}}, c.text_muted);
    }
    // A ring in the text colour marks the sheet's current colour and takes precedence over hover.
    const bool current = set && current_colour == swatch.value;
    if (current) {
      kit.stroke(2.0, ui::RoundedRect{r, radius}, c.text);
    } else if (r.contains(pointer) || cursor == items.size() + k) {
      kit.stroke(2.0, ui::RoundedRect{r, radius}, c.accent);
    }
  }
}

}  // namespace quillo
