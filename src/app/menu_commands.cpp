// The toolbar's and menus' commands: formats, AutoSum, sheets, files, settings and the
// formula view, and the shell's layout that places them.

#include <fmt/format.h>

#include <array>

#include <string>
#include <utility>
#include <vector>

#include <algorithm>
#include <limits>
#include "actions/action_constructors.h"
#include "actions/action_validation.h"

#include "app/app.h"
#include "app/refusal.h"
#include "doc/doc_sheets.h"
#include "grid/grid_editor.h"
#include "model/cell_address.h"
#include "model/unicode.h"
#include "shell/autosum.h"
#include "shell/name_box.h"

namespace quillo {
namespace {

std::optional<InterchangeFormat> interchange_format(MenuCode code) {
  switch (code) {
    case MenuCode::ImportCsv:
    case MenuCode::ExportCsv:
      return InterchangeFormat::Csv;
    case MenuCode::ImportXlsx:
    case MenuCode::ExportXlsx:
      return InterchangeFormat::Xlsx;
    case MenuCode::ImportOds:
    case MenuCode::ExportOds:
      return InterchangeFormat::Ods;
    default:
      return std::nullopt;
  }
}

bool is_import(MenuCode code) {
  return code == MenuCode::ImportCsv || code == MenuCode::ImportXlsx || code == MenuCode::ImportOds;
}

}  // namespace

void QuilloApp::set_bounds(const Rect& bounds) {
  chrome_.set_bounds(bounds);
  layout_toolbar();
}

void QuilloApp::set_metrics(UiMetrics metrics) {
  metrics_ = std::move(metrics);
  layout_toolbar();
}

ShellLayoutInput QuilloApp::layout_input() const {
  return ShellLayoutInput{
      .metrics = metrics_,
      .scale = scale_,
      .sheet_names = projection_.sheet_names(),
      .open_menu = popups_.open_menu(),
      .settings_open = popups_.settings_open(),
      .tab_menu = popups_.tab_menu(),
      .active_sheet = static_cast<std::uint32_t>(std::min<std::size_t>(
          projection_.active_sheet(), std::numeric_limits<std::uint32_t>::max())),
      .formula_view = grid.formula_view(),
      .conventions = projection_.conventions()};
}

void QuilloApp::layout_toolbar() {
  chrome_.layout_toolbar(layout_input());
  grid.geometry().set_viewport(chrome_.rects().grid);
  if (auto& rename = popups_.tab_rename()) rename->rect = tab_rename_rect(rename->sheet);
}

void QuilloApp::layout_open_popup() {
  chrome_.layout_open_popup(layout_input());
}

bool QuilloApp::refuse_if_invalid(const Document& doc, const QuilloAction& action,
                                  std::string_view what) {
  const auto check = validate_quillo_action(action, doc);
  if (check) return false;
  status_.show(refusal_status(what, check.error()));
  return true;
}

bool QuilloApp::dispatch_or_refuse(Document& doc, const QuilloAction& action,
                                   std::string_view what) {
  const auto done = quillo_action_invocation(dispatch_state_, doc, action);
  if (done) return true;
  status_.show(refusal_status(what, done.error()));
  return false;
}

void QuilloApp::run_menu_command(Document& doc, MenuCommand command) {
  redraw_requested_ = true;
  if (is_format_code(command.code)) {
    if (const auto format = menu_command_format(command)) apply_format_command(doc, *format, false);
    return;
  }
  if (const auto format = interchange_format(command.code)) {
    if (is_import(command.code)) {
      (void)pick_import_file(*format);
    } else {
      (void)pick_export_destination(*format);
    }
    return;
  }
  switch (command.code) {
    case MenuCode::ClearFormat:
      apply_format_command(doc, NumberFormat::of(FormatKind::General), true);
      break;
    case MenuCode::NewSheet:
      add_sheet(doc);
      break;
    case MenuCode::DocumentSettings:
      popups_.open_settings();
      layout_open_popup();
      break;
    case MenuCode::FormulaView:
      toggle_formula_view();
      break;
    case MenuCode::AutoSum:
      run_autosum(doc);
      break;
    default:
      break;
  }
}

void QuilloApp::apply_format_command(Document& doc, const NumberFormat& format, bool clear) {
  const std::string_view what = clear ? "Clear format" : "Format";
  // Listed only up to what one action may carry: a whole column holds a million cells.
  const auto cells = grid.selection().selected_cells(kMaxCellsPerAction);
  if (!cells) {
    status_.show(refusal_status(what, RefusalReason::TooManyCells));
    return;
  }
  if (!cells->empty()) {
    std::vector<FormatEntry> entries;
    entries.reserve(cells->size());
    for (const CellCoord& cell : *cells) entries.push_back({cell.col, cell.row, format});
    const std::size_t sheet = projection_.active_sheet();
    const QuilloAction action = new_set_formats_action(
        sheet, doc_sheet_identity(doc, sheet).value_or(std::string()), entries);
    if (refuse_if_invalid(doc, action, what)) return;
    if (!clear && !commit_open_edit(doc)) return;
    if (!dispatch_or_refuse(doc, action, what)) return;
    refresh_after_change(doc);
  }
  status_.show(clear ? fmt::format("Cleared format on {}", grid.selection().selection_text())
                     : fmt::format("Applied {} to {}", number_format_label(format),
                                   grid.selection().selection_text()));
}

void QuilloApp::run_autosum(Document& doc) {
  const std::uint32_t col = grid.selection().active().col;
  const std::uint32_t row = grid.selection().active().row;
  if (row == 0) {
    status_.show("Nothing above to sum");
    return;
  }
  // The run is read from what the grid shows, so an edit in progress counts.
  if (!commit_open_edit(doc)) return;
  const auto start = autosum_start(grid);
  if (!start) {
    status_.show("No numeric run above");
    return;
  }
  const std::string formula = autosum_formula(col, *start, row - 1);
  const std::size_t sheet = projection_.active_sheet();
  const QuilloAction action =
      new_set_cell_action(sheet, doc_sheet_identity(doc, sheet).value_or(std::string()), col, row,
                          formula, std::nullopt);
  if (!dispatch_or_refuse(doc, action, "AutoSum")) return;
  refresh_after_change(doc);
  status_.show(fmt::format("Inserted {}", formula));
}

void QuilloApp::toggle_formula_view() {
  grid.set_formula_view(!grid.formula_view());
  grid.request_redraw();
  status_.show(grid.formula_view() ? "Showing formulas" : "Showing results");
  redraw_requested_ = true;
}

void QuilloApp::focus_name_box() {
  popups_.close_menus();
  popups_.name_box() = make_name_box(
      format_cell_address(grid.selection().active().col, grid.selection().active().row));
  redraw_requested_ = true;
}

void QuilloApp::commit_name_box(Document& doc, std::string_view text) {
  popups_.name_box().reset();
  redraw_requested_ = true;
  const std::string_view trimmed = trim_white_space(text);
  if (trimmed.empty()) return;
  std::optional<CellCoord> first;
  std::optional<CellCoord> second;
  if (const auto colon = trimmed.find(':'); colon != std::string_view::npos) {
    first = parse_cell_reference(trim_white_space(trimmed.substr(0, colon)));
    second = parse_cell_reference(trim_white_space(trimmed.substr(colon + 1)));
  } else {
    first = parse_cell_reference(trimmed);
    second = first;
  }
  // A reference past the grid's last column or row names no cell, so it is refused rather
  // than clamped to the edge.
  const auto in_grid = [](const std::optional<CellCoord>& cell) {
    return cell && cell->col < kGridColumns && cell->row < kGridRows;
  };
  if (!in_grid(first) || !in_grid(second)) {
    status_.show(fmt::format("Invalid cell reference: {}", trimmed));
    return;
  }
  // Selecting drops the editor, so what was typed is written first.
  if (!commit_open_edit(doc)) return;
  if (*first == *second) {
    grid.select_cell(first->col, first->row);
  } else {
    grid.select_cell_range(first->col, first->row, second->col, second->row);
  }
  status_.show(fmt::format("Went to {}", grid.selection().selection_text()));
}

namespace {

// A settings option's value: its default (absent), one of `all`, or none when out of range.
template <class T, std::size_t N>
bool pick_setting(std::uint8_t value, std::uint8_t default_value, const std::array<T, N>& all,
                  std::optional<T>& out) {
  if (value == default_value) {
    out.reset();
  } else if (value < all.size()) {
    out = all[value];
  } else {
    return false;
  }
  return true;
}

}  // namespace

void QuilloApp::choose_settings_option(Document& doc, SettingsGroup group, std::uint8_t value) {
  WorkbookConventions chosen = projection_.settings();
  bool picked = false;
  switch (group) {
    case SettingsGroup::Currency:
      picked = pick_setting(value, kDefaultCurrencyValue, kAllCurrencies, chosen.currency);
      break;
    case SettingsGroup::Date:
      picked = pick_setting(value, kDefaultDateValue, kAllDateStyles, chosen.date_format);
      break;
    case SettingsGroup::Clock:
      picked = pick_setting(value, kDefaultClockValue, kAllTimeStyles, chosen.time_format);
      break;
  }
  if (!picked) return;
  redraw_requested_ = true;
  const QuilloAction action{
      action::SetDocSettings{chosen.currency, chosen.date_format, chosen.time_format}};
  if (!dispatch_or_refuse(doc, action, "Document settings")) return;
  refresh_after_change(doc);
}

std::expected<void, std::string> QuilloApp::pick_import_file(InterchangeFormat format) {
  if (auto refusal = interchange_refusal()) {
    status_.show(refusal_status("Import", *refusal));
    return std::unexpected(std::move(*refusal));
  }
  if (auto status = interchange_.open_chooser(InterchangeDirection::Import, format, std::nullopt)) {
    status_.show(std::move(*status));
  }
  return {};
}

std::expected<void, std::string> QuilloApp::pick_export_destination(InterchangeFormat format) {
  if (auto refusal = interchange_refusal()) {
    status_.show(refusal_status("Export", *refusal));
    return std::unexpected(std::move(*refusal));
  }
  const auto title = projection_.active_sheet_title();
  std::optional<std::string_view> sheet;
  if (title) sheet = *title;
  if (auto status = interchange_.open_chooser(InterchangeDirection::Export, format, sheet)) {
    status_.show(std::move(*status));
  }
  return {};
}

}  // namespace quillo
