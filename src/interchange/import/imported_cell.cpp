#include "interchange/import/imported_cell.h"

#include <algorithm>

#include "interchange/dialect/formula_dialect.h"
#include "model/cell_value.h"
#include "model/number_text.h"
#include "model/serial_date.h"
#include "model/unicode.h"

namespace quillo {
namespace {

constexpr std::uint8_t kGeneral = 0;
constexpr std::uint8_t kDate = 4;
constexpr std::uint8_t kTime = 5;
constexpr std::uint8_t kBoolean = 6;
constexpr std::uint8_t kText = 7;

GridCell cell(std::string text, std::uint8_t kind) {
  return GridCell{std::move(text), std::nullopt, kind, 0};
}

GridCell text_cell(std::string text) {
  return GridCell{std::move(text), std::nullopt, kText, 0, true};
}

bool is_date_or_time(std::uint8_t kind) {
  return kind == kDate || kind == kTime;
}

// Digits at `pos`, exactly `count` of them unless `count` is 0 (then at least one).
std::optional<std::int64_t> take_digits(std::string_view text, std::size_t& pos,
                                        std::size_t count = 0) {
  const std::size_t start = pos;
  std::int64_t value = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' &&
         (count == 0 || pos - start < count) && pos - start < 12) {
    value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  if (pos == start || (count != 0 && pos - start != count)) return std::nullopt;
  return value;
}

// Seconds with an optional fraction: "05", "05.25".
std::optional<double> take_seconds(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  while (pos < text.size() && ((text[pos] >= '0' && text[pos] <= '9') || text[pos] == '.')) ++pos;
  return parse_decimal(text.substr(start, pos - start));
}

}  // namespace

std::optional<double> serial_from_iso_date_time(std::string_view text) {
  std::size_t pos = 0;
  const bool negative = pos < text.size() && text[pos] == '-';
  if (negative) ++pos;
  const auto year = take_digits(text, pos);
  if (!year || pos >= text.size() || text[pos++] != '-') return std::nullopt;
  const auto month = take_digits(text, pos, 2);
  if (!month || pos >= text.size() || text[pos++] != '-') return std::nullopt;
  const auto day = take_digits(text, pos, 2);
  if (!day || *month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
  double serial = serial_from_date(negative ? -*year : *year, *month, *day);
  if (pos == text.size()) return serial;
  if (text[pos++] != 'T') return std::nullopt;
  const auto hours = take_digits(text, pos, 2);
  if (!hours || pos >= text.size() || text[pos++] != ':') return std::nullopt;
  const auto minutes = take_digits(text, pos, 2);
  if (!minutes) return std::nullopt;
  double seconds = 0;
  if (pos < text.size() && text[pos] == ':') {
    ++pos;
    const auto s = take_seconds(text, pos);
    if (!s) return std::nullopt;
    seconds = *s;
  }
  // A zone designator is ignored: serials have no time zone.
  if (pos < text.size() && text[pos] != 'Z' && text[pos] != '+' && text[pos] != '-') {
    return std::nullopt;
  }
  return serial + (static_cast<double>(*hours * 3600 + *minutes * 60) + seconds) / 86400.0;
}

std::optional<double> days_from_iso_duration(std::string_view text) {
  std::size_t pos = 0;
  const bool negative = pos < text.size() && text[pos] == '-';
  if (negative) ++pos;
  if (pos >= text.size() || text[pos++] != 'P') return std::nullopt;
  double seconds = 0;
  bool in_time = false;
  bool any = false;
  while (pos < text.size()) {
    if (text[pos] == 'T' && !in_time) {
      in_time = true;
      ++pos;
      continue;
    }
    const auto amount = take_seconds(text, pos);
    if (!amount || pos >= text.size()) return std::nullopt;
    const char unit = text[pos++];
    if (!in_time && unit == 'D') {
      seconds += *amount * 86400;
    } else if (in_time && unit == 'H') {
      seconds += *amount * 3600;
    } else if (in_time && unit == 'M') {
      seconds += *amount * 60;
    } else if (in_time && unit == 'S') {
      seconds += *amount;
    } else {
      return std::nullopt;  // years and months have no fixed length
    }
    any = true;
  }
  if (!any) return std::nullopt;
  return (negative ? -seconds : seconds) / 86400.0;
}

std::optional<GridCell> imported_cell_from_data(const SheetValue& value, std::uint8_t kind,
                                                std::uint8_t parameter) {
  struct Visitor {
    std::uint8_t kind;
    std::uint8_t parameter;

    GridCell number(double x, std::uint8_t fallback) const {
      // The text reads back as the very number the file holds; its display is General's.
      GridCell out{exact_number_text(x), std::nullopt, fallback, 0};
      if (kind != 0) {
        out.kind = kind;
        out.parameter = parameter;
      }
      return out;
    }

    std::optional<GridCell> operator()(std::monostate) const { return std::nullopt; }
    std::optional<GridCell> operator()(std::int64_t n) const {
      GridCell out = number(0, kGeneral);
      out.text = integer_text(n);
      return out;
    }
    std::optional<GridCell> operator()(double x) const { return number(x, kGeneral); }
    std::optional<GridCell> operator()(const std::string& text) const { return text_cell(text); }
    std::optional<GridCell> operator()(bool b) const {
      return cell(b ? "TRUE" : "FALSE", kBoolean);
    }
    // Dates and times keep a date or time format of the file; otherwise they get the one
    // that typing them would give.
    std::optional<GridCell> operator()(const SheetDateTime& date) const {
      return dated(date.serial, kDate);
    }
    std::optional<GridCell> operator()(const SheetDateTimeIso& iso) const {
      const auto serial = serial_from_iso_date_time(iso.text);
      if (!serial) return text_cell(iso.text);
      return dated(*serial, kDate);
    }
    std::optional<GridCell> operator()(const SheetDurationIso& iso) const {
      const auto days = days_from_iso_duration(iso.text);
      if (!days) return text_cell(iso.text);
      return dated(*days, kTime);
    }
    GridCell dated(double serial, std::uint8_t fallback) const {
      GridCell out{exact_number_text(serial), std::nullopt, fallback, 0};
      if (is_date_or_time(kind)) {
        out.kind = kind;
        out.parameter = parameter;
      }
      return out;
    }
    std::optional<GridCell> operator()(SheetErrorKind kind) const {
      return cell(std::string("#") + sheet_error_name(kind), kText);
    }
  };
  return std::visit(Visitor{kind, parameter}, value);
}

std::string strip_formula_namespace(std::string_view formula) {
  return formula_from_file(formula);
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
  grid.reserve(record.cells.size());
  for (auto& c : record.cells) {
    auto converted = imported_cell_from_data(c.value, c.kind, c.parameter);
    if (c.formula.empty()) {
      if (converted) grid.place(c.row, c.column, std::move(*converted));
      continue;
    }
    // A formula that reads another sheet would read this one here, and one the engine cannot
    // evaluate would show an error: either way the value the file cached stays, as a constant
    // with the cell's format. Without a cached value the formula's text stays, as a text. Where
    // the file caches an error, the formula that shows an error here too is the closer keep.
    std::string formula = strip_formula_namespace(c.formula);
    // ODS has no error type: an error result is cached as its text.
    const auto* cached_text = std::get_if<std::string>(&c.value);
    const bool cached_error = std::holds_alternative<SheetErrorKind>(c.value) ||
                              (cached_text && sheet_error_from_text(*cached_text));
    if (formula_refers_to_other_sheet(c.formula, grid.name) ||
        (!cached_error && !engine_holds_formula(formula))) {
      if (converted) {
        ++grid.formulas_kept_as_values;
        grid.place(c.row, c.column, std::move(*converted));
      } else {
        ++grid.formulas_kept_as_text;
        grid.place(c.row, c.column, text_cell(formula_as_text(c.formula)));
      }
      continue;
    }
    GridCell with_formula = converted ? std::move(*converted) : cell("", kGeneral);
    // A formula's result says nothing of its cell's format (a truth value is not the Boolean
    // format, a text not the Text format); the file's format does, and evaluation infers the
    // rest.
    with_formula.kind = c.kind;
    with_formula.parameter = c.parameter;
    with_formula.formula = std::move(formula);
    grid.place(c.row, c.column, std::move(with_formula));
  }
  return grid;
}

}  // namespace quillo
