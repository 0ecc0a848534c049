#include "grid/column_fit.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "model/display_text.h"

namespace quillo {

namespace {

constexpr char kFirstAscii = ' ', kLastAscii = '~';

// Measured once per full fit at the cell font's size.
void measure_ascii_advances(ColumnFitState& state,
                            const zarn::ui::text_render::TextRenderer& renderer, float size) {
  if (!state.ascii_advances().empty() && state.ascii_advances_size() == size &&
      state.ascii_advances_family() == renderer.family()) {
    return;
  }
  state.set_ascii_advances(ascii_advances(renderer, size), size, renderer.family());
}

// Below this magnitude a whole number shown in General cannot be wider than the default width
// by the bound of its characters: its text is its digits and sign, each no wider than the
// widest of them. Zero when that is not known yet or no digit fits.
double short_general_limit(const GridView& grid) {
  const std::vector<double>& advances = grid.column_fit().ascii_advances();
  if (grid.formula_view() ||
      advances.size() != static_cast<std::size_t>(kLastAscii - kFirstAscii + 1)) {
    return 0.0;
  }
  double widest = advances[static_cast<std::size_t>('-' - kFirstAscii)];
  for (char c = '0'; c <= '9'; ++c) {
    widest = std::max(widest, advances[static_cast<std::size_t>(c - kFirstAscii)]);
  }
  const GridGeometry& geometry = grid.geometry();
  // A pixel to spare, so that rounding in the sum of the advances cannot tell otherwise.
  const double room = kDefaultColumnWidth * geometry.zoom() - 12.0 * geometry.zoom() - 2.0 - 1.0;
  const double characters = std::floor(room / (widest + 1.0));
  // One character is kept for the sign; from 10^15 on, General shows no plain digits.
  if (characters < 2.0) return 0.0;
  return std::pow(10.0, std::min(characters - 1.0, 15.0));
}

// The width a cell asks its column for; none when it shows no text, or when its text cannot
// be wider than the default width, which a column keeps anyway: shaping it would not change
// any width, and most cells of a sheet are such short numbers and words. A short whole number
// in General is told from its value alone: formatting every cell is most of a fit, and an edit
// at the head of a long chain changes every one.
std::optional<double> requested_width(const GridView& grid, CellCoord cell, const CellValue& value,
                                      const zarn::ui::text_render::TextRenderer& renderer,
                                      double short_general) {
  if (value.is_empty()) return std::nullopt;
  if (value.is_number()) {
    const double x = value.as_number();
    if (std::fabs(x) < short_general && std::trunc(x) == x) {
      const NumberFormat* format = grid.cells().format(cell);
      if (format == nullptr || format->kind == FormatKind::General) return std::nullopt;
    }
  }
  const std::string text = cell_shown_text(grid, cell, value);
  if (text.empty()) return std::nullopt;
  const GridGeometry& geometry = grid.geometry();
  const double padding = 12.0 * geometry.zoom();
  if (const auto bound = ascii_width_bound(grid.column_fit().ascii_advances(), text);
      bound && *bound + padding <= kDefaultColumnWidth * geometry.zoom()) {
    return std::nullopt;
  }
  return renderer.measure_width(text, geometry.text_metrics().cell_font_size) + padding;
}

// A column's width from its widest request: none when the default width holds it.
std::optional<double> fitted_width(const GridGeometry& geometry, std::optional<double> widest) {
  if (!widest) return std::nullopt;
  const double narrowest = kDefaultColumnWidth * geometry.zoom();
  const double width = std::clamp(*widest, narrowest, 3.0 * narrowest);
  if (width > narrowest) return width;
  return std::nullopt;
}

}  // namespace

std::vector<double> ascii_advances(const zarn::ui::text_render::TextRenderer& renderer,
                                   float size) {
  std::vector<double> advances;
  for (char c = kFirstAscii; c <= kLastAscii; ++c) {
    advances.push_back(renderer.measure_width(std::string_view(&c, 1), size));
  }
  return advances;
}

std::optional<double> ascii_width_bound(std::span<const double> advances, std::string_view text) {
  if (advances.size() != static_cast<std::size_t>(kLastAscii - kFirstAscii + 1)) {
    return std::nullopt;
  }
  double sum = 2.0;
  for (const char c : text) {
    if (c < kFirstAscii || c > kLastAscii) return std::nullopt;
    sum += advances[static_cast<std::size_t>(c - kFirstAscii)] + 1.0;
  }
  return sum;
}

std::string cell_shown_text(const GridView& grid, const CellCoord& cell, const CellValue& value) {
  const GridCells& cells = grid.cells();
  if (grid.formula_view()) {
    const std::string* raw = cells.raw(cell);
    return raw ? *raw : std::string();
  }
  return format_cell_value(value, cells.cell_format_bytes(cell.col, cell.row));
}

void fit_column_widths(GridView& grid, const zarn::ui::text_render::TextRenderer& renderer) {
  GridGeometry& geometry = grid.geometry();
  ColumnFitState& state = grid.column_fit();
  state.reset();
  measure_ascii_advances(state, renderer, geometry.text_metrics().cell_font_size);
  std::unordered_set<std::uint32_t> columns;
  // Most sheets have no column the user sized, and then no cell asks the geometry.
  const bool user_widths = geometry.any_user_column_width();
  const double short_general = short_general_limit(grid);
  grid.cells().store().for_each_value([&](CellCoord cell, const CellValue& value) {
    if (user_widths && geometry.user_column_width(cell.col)) return;
    if (state.set_request(cell, requested_width(grid, cell, value, renderer, short_general))) {
      columns.insert(cell.col);
    }
  });
  std::unordered_map<std::uint32_t, double> measured;
  for (const std::uint32_t col : columns) {
    if (const auto width = fitted_width(geometry, state.widest(col))) measured[col] = *width;
  }
  state.mark_fitted();
  geometry.set_measured_column_widths(std::move(measured));
}

void refit_changed_columns(GridView& grid, const zarn::ui::text_render::TextRenderer& renderer) {
  GridGeometry& geometry = grid.geometry();
  ColumnFitState& state = grid.column_fit();
  std::unordered_set<std::uint32_t> columns;
  const double short_general = short_general_limit(grid);
  for (const CellCoord cell : state.take_changed()) {
    std::optional<double> width;
    if (!geometry.user_column_width(cell.col)) {
      if (const CellValue* value = grid.cells().value(cell)) {
        width = requested_width(grid, cell, *value, renderer, short_general);
      }
    }
    if (state.set_request(cell, width)) columns.insert(cell.col);
  }
  if (columns.empty()) return;
  std::unordered_map<std::uint32_t, double> measured = geometry.measured_column_widths();
  bool moved = false;
  for (const std::uint32_t col : columns) {
    const auto width =
        geometry.user_column_width(col) ? std::nullopt : fitted_width(geometry, state.widest(col));
    const auto old = measured.find(col);
    if (width) {
      if (old != measured.end() && old->second == *width) continue;
      measured.insert_or_assign(col, *width);
    } else {
      if (old == measured.end()) continue;
      measured.erase(old);
    }
    moved = true;
  }
  if (moved) geometry.set_measured_column_widths(std::move(measured));
}

void fit_columns_as_needed(GridView& grid, const zarn::ui::text_render::TextRenderer& renderer) {
  if (grid.geometry().layout_dirty()) {
    fit_column_widths(grid, renderer);
  } else if (grid.column_fit().changed_count() > 0) {
    refit_changed_columns(grid, renderer);
  }
}

}  // namespace quillo
