// The toolbar's and menus' commands, and the name box and settings panel they open.

#include "app/menu_commands.h"

#include <fmt/format.h>

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "app/format_commands.h"
#include "app/refusal.h"
#include "app/sheet_commands.h"
#include "model/cell_address.h"
#include "model/unicode.h"
#include "shell/name_box.h"

namespace quillo {
namespace {

// An import and an export of the same format map to one value. Every other code gives nullopt, so
// run_menu_command goes on to its switch.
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

// Format codes are checked first, then interchange codes, then the switch. Any other code is done
// without effect.
CommandOutcome run_menu_command(CommandContext& context, MenuCommand command) {
  if (is_format_code(command.code)) {
    const auto format = menu_command_format(command);
    // A format code that yields no format is done without changing anything.
    if (!format) return CommandOutcome::done();
    return apply_format_command(context, *format, false);
  }
  if (const auto format = interchange_format(command.code)) {
    return is_import(command.code) ? pick_import_file(context, *format)
                                   : pick_export_destination(context, *format);
  }
  switch (command.code) {
    case MenuCode::ClearFormat:
      // Clear Format applies the General format with the second flag set to true, unlike the
      // format codes above.
      return apply_format_command(context, NumberFormat::of(FormatKind::General), true);
    case MenuCode::NewSheet:
      return add_sheet(context);
    case MenuCode::DocumentSettings:
      context.popups.open_settings();
      // The settings panel is a popup, so the outcome asks for the popup layout instead of plain
      // done.
      return CommandOutcome{.layout = PopupLayout::OpenPopup};
    case MenuCode::FormulaView:
      return toggle_formula_view(context);
    case MenuCode::AutoSum:
      return run_autosum(context);
    default:
      return CommandOutcome::done();
  }
}

CommandOutcome toggle_formula_view(CommandContext& context) {
  GridView& grid = context.grid;
  grid.set_formula_view(!grid.formula_view());
  grid.request_redraw();
  // The message is read after the toggle, so it names the view now showing.
  return CommandOutcome::shown(grid.formula_view() ? "Showing formulas" : "Showing results");
}

CommandOutcome focus_name_box(CommandContext& context) {
  const CellCoord active = context.grid.selection().active();
  context.popups.close_menus();
  // A fresh name box replaces any open one, prefilled with the active cell's address.
  context.popups.name_box() = make_name_box(format_cell_address(active.col, active.row));
  return CommandOutcome::done();
}

CommandOutcome commit_name_box(CommandContext& context, std::string_view text) {
  GridView& grid = context.grid;
  // The name box closes before parsing, so it is gone even when the reference is refused.
  context.popups.name_box().reset();
  const std::string_view trimmed = trim_white_space(text);
  if (trimmed.empty()) return CommandOutcome::done();
  std::optional<CellCoord> first;
  std::optional<CellCoord> second;
  // Example: "A1 : B3" splits at the colon, and each side is trimmed before parsing.
  if (const auto colon = trimmed.find(':'); colon != std::string_view::npos) {
    first = parse_cell_reference(trim_white_space(trimmed.substr(0, colon)));
    second = parse_cell_reference(trim_white_space(trimmed.substr(colon + 1)));
  } else {
    first = parse_cell_reference(trimmed);
    // A single reference is treated as a range from the cell to itself, so one check covers both
    // forms.
    second = first;
  }
  // A reference past the grid's last column or row names no cell, so it is refused rather
  // than clamped to the edge.
  const auto in_grid = [](const std::optional<CellCoord>& cell) {
    return cell && cell->col < kGridColumns && cell->row < kGridRows;
  };
  if (!in_grid(first) || !in_grid(second)) {
    return CommandOutcome::shown(fmt::format("Invalid cell reference: {}", trimmed));
  }
  // Selecting drops the editor, so what was typed is written first.
  if (auto committed = context.commit_open_edit(); !committed) {
    return CommandOutcome::shown(std::move(committed.error()));
  }
  if (*first == *second) {
    grid.select_cell(first->col, first->row);
  } else {
    // The endpoints are passed in the order typed, so "B3:A1" reaches select_cell_range as given.
    grid.select_cell_range(first->col, first->row, second->col, second->row);
  }
  // The status shows the grid's own selection text after the move, not what was typed.
  return CommandOutcome::shown(fmt::format("Went to {}", grid.selection().selection_text()));
}

namespace {

// A settings option's value: its default (absent), one of `all`, or none when out of range.
template <class T, std::size_t N>
bool pick_setting(std::uint8_t value, std::uint8_t default_value, const std::array<T, N>& all,
                  std::optional<T>& out) {
  // The default value always gives an empty optional, even when it is also a valid index.
  // Otherwise value indexes `all`: with three entries, 2 picks all[2] and 3 returns false, leaving
  // out unchanged.
  if (value == default_value) {
    // Not reset(): GCC 12 then takes the ended value byte for a read when the optional is
    // copied into the action, a false positive (GCC bug 80635).
    out = std::optional<T>();
  } else if (value < all.size()) {
    out = all[value];
  } else {
    return false;
  }
  return true;
}

}  // namespace

CommandOutcome choose_settings_option(CommandContext& context, SettingsGroup group,
                                      std::uint8_t value) {
  // Starting from the current settings keeps the two groups not being changed at their present
  // values.
  WorkbookConventions chosen = context.projection.settings();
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
  // An out-of-range value dispatches nothing and leaves the workbook as it was.
  if (!picked) return CommandOutcome::nothing();
  // All three choices are sent in one action, even though only one group changed.
  const QuilloAction action{
      action::SetDocSettings{chosen.currency, chosen.date_format, chosen.time_format}};
  if (auto done = context.dispatch(action, "Document settings"); !done) {
    return CommandOutcome::shown(std::move(done.error()));
  }
  // The refresh happens only after the dispatch succeeds.
  context.refresh();
  return CommandOutcome::done();
}

}  // namespace quillo
