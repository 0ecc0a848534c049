#include "interchange/import/imported_cell.h"

#include <algorithm>

#include "model/cell_value.h"
#include "model/number_text.h"
#include "model/unicode.h"

namespace quillo {
namespace {

constexpr std::uint8_t kGeneral = 0;
constexpr std::uint8_t kDate = 4;
constexpr std::uint8_t kBoolean = 6;
constexpr std::uint8_t kText = 7;

GridCell cell(std::string text, std::uint8_t kind) {
  return GridCell{std::move(text), std::nullopt, kind, 0};
}

// "Sheet2.A1:.B2" gives "A1:B2": each part keeps what follows its last ".".
std::string strip_reference(std::string_view inside) {
  std::string out;
  while (true) {
    const auto colon = inside.find(':');
    const auto part = inside.substr(0, colon);
    const auto dot = part.rfind('.');
    out.append(dot == std::string_view::npos ? part : part.substr(dot + 1));
    if (colon == std::string_view::npos) break;
    out += ':';
    inside.remove_prefix(colon + 1);
  }
  return out;
}

}  // namespace

std::optional<GridCell> imported_cell_from_data(const SheetValue& value) {
  struct Visitor {
    std::optional<GridCell> operator()(std::monostate) const { return std::nullopt; }
    std::optional<GridCell> operator()(std::int64_t n) const {
      return cell(integer_text(n), kGeneral);
    }
    std::optional<GridCell> operator()(double x) const {
      return cell(general_number_text(x), kGeneral);
    }
    std::optional<GridCell> operator()(const std::string& text) const { return cell(text, kText); }
    std::optional<GridCell> operator()(bool b) const {
      return cell(b ? "TRUE" : "FALSE", kBoolean);
    }
    std::optional<GridCell> operator()(const SheetDateTime& date) const {
      return cell(general_number_text(date.serial), kDate);
    }
    std::optional<GridCell> operator()(const SheetDateTimeIso& iso) const {
      return cell(iso.text, kText);
    }
    std::optional<GridCell> operator()(const SheetDurationIso& iso) const {
      return cell(iso.text, kText);
    }
    std::optional<GridCell> operator()(SheetErrorKind kind) const {
      return cell(std::string("#") + sheet_error_name(kind), kText);
    }
  };
  return std::visit(Visitor{}, value);
}

std::string strip_formula_namespace(std::string_view formula) {
  formula = trim_white_space(formula);
  for (std::string_view prefix : {"of:", "oooc:", "msoxl:"}) {
    if (formula.starts_with(prefix)) {
      formula.remove_prefix(prefix.size());
      break;
    }
  }
  if (formula.starts_with('=')) formula.remove_prefix(1);
  std::string out = "=";
  out.reserve(formula.size() + 1);
  std::size_t pos = 0;
  while (pos < formula.size()) {
    const char c = formula[pos];
    if (c == '"') {
      // A "[" inside a string literal is text, not a reference.
      const auto close = formula.find('"', pos + 1);
      const std::size_t end = close == std::string_view::npos ? formula.size() : close + 1;
      out.append(formula.substr(pos, end - pos));
      pos = end;
    } else if (c == '[') {
      const auto close = formula.find(']', pos + 1);
      const std::size_t end = close == std::string_view::npos ? formula.size() : close;
      out += strip_reference(formula.substr(pos + 1, end - pos - 1));
      pos = close == std::string_view::npos ? end : end + 1;
    } else {
      out += c;
      ++pos;
    }
  }
  return out;
}

ImportedGrid imported_grid_from_record(SheetRecord record) {
  if (record.cells.empty()) {
    ImportedGrid empty;
    empty.name = std::move(record.name);
    return empty;
  }
  std::uint32_t max_column = 0;
  std::uint32_t max_row = 0;
  for (const auto& c : record.cells) {
    max_column = std::max(max_column, c.column);
    max_row = std::max(max_row, c.row);
  }
  ImportedGrid grid(std::move(record.name), max_row + 1, max_column + 1);
  for (auto& c : record.cells) {
    auto converted = imported_cell_from_data(c.value);
    if (!c.formula.empty()) {
      GridCell with_formula = converted ? std::move(*converted) : cell("", kGeneral);
      with_formula.formula = strip_formula_namespace(c.formula);
      converted = std::move(with_formula);
    }
    if (converted) grid.place(c.row, c.column, std::move(*converted));
  }
  return grid;
}

}  // namespace quillo
