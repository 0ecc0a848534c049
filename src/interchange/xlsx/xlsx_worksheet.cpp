/*
 * Reads one worksheet part, event by event, into a SheetRecord. WorksheetHandler tracks sheetData,
 * rows and cells, and takes each cell's position from its r attribute or from running row and
 * column counters. It gathers the v, f and inline is texts, and on the closing c turns them into a
 * value and a formula. Values are resolved through the XlsxSheetContext strings and styles, and
 * shared formulas are rebuilt from their master cell. Each cell is checked against ImportBudget
 * before it is stored, and read_xlsx_worksheet sorts the cells only when they are out of order or
 * repeated.
 */
#include "interchange/xlsx/xlsx_worksheet.h"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "interchange/package/package_part.h"
#include "interchange/package/xml_number.h"
#include "interchange/xlsx/ooxml_names.h"
#include "interchange/xlsx/xlsx_export.h"
#include "interchange/xlsx/xlsx_shared_formula.h"
#include "model/cell_address.h"
#include "model/number_text.h"

namespace quillo {

namespace {

// Days from 1899-12-30 to 1904-01-01: a serial of the 1904 system plus this is the same moment.
constexpr double k1904Offset = 1462;

// A cell reference as XLSX writes it in r="B7": 0-based column and row, saturating far beyond
// the grid so that the limits, not the parser, refuse it.
std::optional<std::pair<std::uint64_t, std::uint64_t>> parse_position(std::string_view ref) {
  std::size_t pos = 0;
  while (pos < ref.size() && ((ref[pos] | 0x20) >= 'a' && (ref[pos] | 0x20) <= 'z')) ++pos;
  // A reference of only letters, or with no letters at all, is refused.
  if (pos == 0 || pos == ref.size()) return std::nullopt;
  const std::uint64_t column = *column_number_from_letters(ref.substr(0, pos), 1ull << 40);
  std::uint64_t row = 0;
  for (; pos < ref.size(); ++pos) {
    if (ref[pos] < '0' || ref[pos] > '9') return std::nullopt;
    // Clamping after each digit keeps the multiplication from overflowing, however long the digit
    // run is.
    row =
        std::min<std::uint64_t>(row * 10 + static_cast<std::uint64_t>(ref[pos] - '0'), 1ull << 40);
  }
  if (row == 0) return std::nullopt;
  // Column and row are 1-based up to here. For example, "B7" yields (1, 6), and row 0 has already
  // been refused.
  return std::pair{column - 1, row - 1};
}

// The cell types of t="...", told apart once per cell.
enum class CellKind : std::uint8_t {
  Number,
  SharedString,
  InlineString,
  FormulaString,
  Boolean,
  Error,
  Date,
  Unknown
};

// The match is exact, so any other value, case variants included, is Unknown and fails the cell
// when it ends.
CellKind cell_kind(std::string_view type) {
  static constexpr std::pair<std::string_view, CellKind> kKinds[] = {
      {"n", CellKind::Number},
      {"s", CellKind::SharedString},
      {"inlineStr", CellKind::InlineString},
      {"str", CellKind::FormulaString},
      {"b", CellKind::Boolean},
      {"e", CellKind::Error},
      {"d", CellKind::Date}};
  for (const auto& [text, kind] : kKinds) {
    if (type == text) return kind;
  }
  return CellKind::Unknown;
}

// The formula text and position of the cell that writes a shared formula; the other cells of the
// group are shifted from it.
struct SharedFormula {
  std::string text;
  std::uint32_t column = 0;
  std::uint32_t row = 0;
};

class WorksheetHandler : public XmlHandler {
 public:
  WorksheetHandler(std::string name, const XlsxSheetContext& context, ImportBudget& budget)
      : context_(context), budget_(budget) {
    record.name = std::move(name);
  }

  // Inside a cell, every element goes to start_in_cell whatever its namespace, so depth_in_cell_
  // stays balanced with end_in_cell.
  void start_element(const XmlName& name, const XmlAttributes& attributes) override {
    if (in_cell_) {
      start_in_cell(name, attributes);
      return;
    }
    if (!is_spreadsheetml(name.ns)) return;
    if (name.local == "sheetData") {
      in_sheet_data_ = true;
    } else if (in_sheet_data_ && name.local == "row") {
      start_row(attributes);
    } else if (in_sheet_data_ && name.local == "c") {
      start_cell(attributes);
    }
  }

  void end_element(const XmlName& name) override {
    if (in_cell_) {
      // Depth 0 means this closing tag is the cell's own.
      if (is_spreadsheetml(name.ns) && name.local == "c" && depth_in_cell_ == 0) {
        end_cell();
      } else {
        end_in_cell(name);
      }
      return;
    }
    if (is_spreadsheetml(name.ns) && name.local == "sheetData") in_sheet_data_ = false;
  }

  void text(std::string_view text) override {
    if (!in_cell_) return;
    if (in_inline_) {
      inline_.text(text);
    } else if (in_value_) {
      value_.append(text);
    } else if (in_formula_) {
      formula_.append(text);
    }
  }

  SheetRecord record;

 private:
  ImportPlace place() const { return {record.name, column_, row_}; }
  std::string where() const { return describe_import_place(place()); }

  void start_row(const XmlAttributes& attributes) {
    // A row without r follows the previous row. For example, after r="5" the next unnumbered row
    // gets index 5, the sixth row.
    if (auto r = attributes.get({}, "r")) {
      const auto number = parse_xml_unsigned(*r);
      if (!number || *number == 0) {
        fail(fmt::format("sheet {}: the row number \"{}\" cannot be read", record.name, *r));
        return;
      }
      next_row_ = std::min<std::uint64_t>(*number, 1ull << 40) - 1;
    }
    // current_row_ is the row now being read; next_row_ is the index an unnumbered row gets next.
    current_row_ = next_row_++;
    next_column_ = 0;
  }

  void start_cell(const XmlAttributes& attributes) {
    in_cell_ = true;
    depth_in_cell_ = 0;
    // A cell without r takes the column after the previous cell of the row.
    column_ = next_column_;
    row_ = current_row_;
    if (auto r = attributes.get({}, "r")) {
      const auto position = parse_position(trim_xml_space(*r));
      if (!position) {
        fail(fmt::format("sheet {}: the cell reference \"{}\" cannot be read", record.name, *r));
        // in_cell_ is already set, so the cell's inner elements and closing tag are still tracked.
        return;
      }
      std::tie(column_, row_) = *position;
    }
    next_column_ = column_ + 1;
    // A cell without t is a number, and a missing or unreadable s means style 0.
    type_ = std::string(attributes.get({}, "t").value_or("n"));
    kind_ = cell_kind(type_);
    style_ = parse_xml_unsigned(attributes.get({}, "s").value_or("0")).value_or(0);
    // All per-cell text and formula state is reset, since one handler reads every cell.
    value_.clear();
    formula_.clear();
    formula_type_.clear();
    formula_index_.reset();
    has_inline_ = false;
  }

  void start_in_cell(const XmlName& name, const XmlAttributes& attributes) {
    ++depth_in_cell_;
    if (in_inline_) {
      inline_.start_element(name);
      return;
    }
    // Only direct children of c matter (v, f, is); deeper elements outside an inline string only
    // change the depth.
    if (!is_spreadsheetml(name.ns) || depth_in_cell_ != 1) return;
    if (name.local == "v") {
      in_value_ = true;
    } else if (name.local == "f") {
      in_formula_ = true;
      formula_type_ = std::string(attributes.get({}, "t").value_or(""));
      // si is kept for every formula, but cell_formula uses it only when t is "shared".
      formula_index_ = parse_xml_unsigned(attributes.get({}, "si").value_or(""));
    } else if (name.local == "is") {
      in_inline_ = true;
      has_inline_ = true;
    }
  }

  void end_in_cell(const XmlName& name) {
    --depth_in_cell_;
    if (in_inline_) {
      // Depth 0 here means the is element itself closed; deeper tags belong to the string item.
      if (depth_in_cell_ == 0) {
        in_inline_ = false;
      } else {
        inline_.end_element(name);
      }
      return;
    }
    // Back at depth 0, the direct child has closed, so text no longer belongs to v or f.
    if (depth_in_cell_ == 0) {
      in_value_ = false;
      in_formula_ = false;
    }
  }

  std::optional<SheetValue> cell_value() {
    if (kind_ == CellKind::InlineString) {
      // An inline-string cell without an is element falls back to its v text, with escapes
      // decoded.
      std::string text = has_inline_ ? inline_.take() : decode_xlsx_escapes(value_);
      return text.empty() ? SheetValue() : SheetValue(std::move(text));
    }
    // For the other kinds, an empty v gives an empty value, so a formula without a cached result
    // still keeps its formula.
    if (value_.empty()) return SheetValue();
    if (kind_ == CellKind::Number) {
      const auto number = parse_xml_decimal(value_);
      if (!number) {
        fail(fmt::format("{}: \"{}\" cannot be read as a number", where(), value_));
        return std::nullopt;
      }
      // The style decides whether the number is a date. In the 1904 system a date is moved by
      // k1904Offset; otherwise it goes through serial_from_xlsx_date. A Time number is kept as it
      // is.
      switch (context_.styles.number_class(style_)) {
        case XlsxNumberClass::Date:
          return SheetDateTime{context_.date1904 ? *number + k1904Offset
                                                 : serial_from_xlsx_date(*number)};
        case XlsxNumberClass::Time:
          return SheetDateTime{*number};
        case XlsxNumberClass::Number:
          break;
      }
      return SheetValue(*number);
    }
    if (kind_ == CellKind::SharedString) {
      const auto index = parse_xml_unsigned(value_);
      const auto text = index ? context_.strings.at(*index) : std::nullopt;
      if (!text) {
        fail(fmt::format("{}: there is no shared string \"{}\"", where(), value_));
        return std::nullopt;
      }
      return text->empty() ? SheetValue() : SheetValue(std::string(*text));
    }
    if (kind_ == CellKind::FormulaString) return SheetValue(decode_xlsx_escapes(value_));
    if (kind_ == CellKind::Boolean) {
      const std::string_view truth = trim_xml_space(value_);
      if (truth == "1" || truth == "true") return SheetValue(true);
      if (truth == "0" || truth == "false") return SheetValue(false);
      fail(fmt::format("{}: \"{}\" is not a truth value", where(), value_));
      return std::nullopt;
    }
    if (kind_ == CellKind::Error) {
      // Errors this program does not know (such as #SPILL!) are kept as their text.
      if (auto kind = sheet_error_from_text(trim_xml_space(value_))) return SheetValue(*kind);
      return SheetValue(value_);
    }
    // t="d" keeps its text as ISO text, unparsed.
    if (kind_ == CellKind::Date) return SheetDateTimeIso{value_};
    fail(fmt::format("{}: the cell type \"{}\" is unknown", where(), type_));
    return std::nullopt;
  }

  // The cell's formula; a shared formula that cannot be found is left out.
  std::string cell_formula() {
    // A shared cell with formula text is the master and records it. A cell with empty f and the
    // same si gets the master's formula moved by its distance. For example, a master at C2 (column
    // 2, row 1) and a cell at D5 (column 3, row 4) give dc 1 and dr 3.
    if (formula_type_ == "shared" && formula_index_) {
      if (!formula_.empty()) {
        if (shared_.size() < kMaxImportedCells) {
          shared_[*formula_index_] = {formula_, static_cast<std::uint32_t>(column_),
                                      static_cast<std::uint32_t>(row_)};
        }
        return formula_;
      }
      const auto found = shared_.find(*formula_index_);
      // A cell read before its master, or whose master was not recorded, gets no formula.
      if (found == shared_.end()) return {};
      return shift_shared_formula(found->second.text,
                                  static_cast<std::int64_t>(column_) - found->second.column,
                                  static_cast<std::int64_t>(row_) - found->second.row);
    }
    // The next cell starts with a cleared formula.
    return std::move(formula_);
  }

  void end_cell() {
    // Cell flags are cleared first, so every return below leaves the handler ready for the next
    // cell.
    in_cell_ = false;
    in_value_ = in_formula_ = in_inline_ = false;
    auto value = cell_value();
    // A value that could not be read drops the whole cell, formula included.
    if (!value) return;
    std::string formula = cell_formula();
    if (std::holds_alternative<std::monostate>(*value) && formula.empty()) return;
    const std::size_t bytes = formula.size() + text_bytes(*value);
    // Positions are kept as they are, so a far cell costs nothing; a huge one is refused.
    if (auto fits = ImportBudget::admit_cell_input(
            place(), formula.empty() ? value_text(*value) : std::string_view(formula));
        !fits) {
      fail(fits.error());
      return;
    }
    if (auto admitted = budget_.admit(place(), 1, 1, bytes); !admitted) {
      fail(admitted.error());
      return;
    }
    // The kind and parameter of the cell's style are stored with it.
    const XlsxNumberFormat format = context_.styles.format(style_);
    record.cells.emplace_back(static_cast<std::uint32_t>(column_), static_cast<std::uint32_t>(row_),
                              std::move(*value), std::move(formula), format.kind, format.parameter);
  }

  // Only string and ISO date values have text; numbers, booleans and errors count 0 bytes.
  static std::string_view value_text(const SheetValue& value) {
    if (auto* text = std::get_if<std::string>(&value)) return *text;
    if (auto* iso = std::get_if<SheetDateTimeIso>(&value)) return iso->text;
    return {};
  }
  static std::size_t text_bytes(const SheetValue& value) { return value_text(value).size(); }

  // Every master of a shared formula is a populated cell, so the cell limit bounds them too.

  const XlsxSheetContext& context_;
  ImportBudget& budget_;
  bool in_sheet_data_ = false;
  std::uint64_t next_row_ = 0;
  std::uint64_t current_row_ = 0;
  std::uint64_t next_column_ = 0;

  bool in_cell_ = false;
  int depth_in_cell_ = 0;
  bool in_value_ = false;
  bool in_formula_ = false;
  bool in_inline_ = false;
  bool has_inline_ = false;
  std::uint64_t column_ = 0;
  std::uint64_t row_ = 0;
  std::string type_;
  CellKind kind_ = CellKind::Number;
  std::uint64_t style_ = 0;
  std::string value_;
  std::string formula_;
  std::string formula_type_;
  std::optional<std::uint64_t> formula_index_;
  XlsxStringItem inline_;
  // Masters by si index; a later master with the same index replaces the earlier one.
  std::map<std::uint64_t, SharedFormula> shared_;
};

}  // namespace

std::expected<SheetRecord, std::string> read_xlsx_worksheet(ZipReader& package,
                                                            std::string_view part,
                                                            std::string sheet_name,
                                                            const XlsxSheetContext& context,
                                                            ImportBudget& budget) {
  WorksheetHandler handler(std::move(sheet_name), context, budget);
  // The budget is told a new sheet begins before any of its cells is admitted.
  budget.begin_sheet();
  if (auto read = read_xml_part(package, part, handler); !read) {
    return std::unexpected(read.error());
  }
  auto& cells = handler.record.cells;
  const auto before = [](const auto& a, const auto& b) {
    return std::tie(a.row, a.column) < std::tie(b.row, b.column);
  };
  // The usual file, in order with each position once, needs no sorting: moving 65,536 cells
  // through a merge sort was a large part of reading one.
  const auto not_after = [&](const auto& a, const auto& b) { return !before(a, b); };
  // not_after finds the first pair that steps backwards or repeats a position. If there is none,
  // the list is already strictly increasing.
  if (std::adjacent_find(cells.begin(), cells.end(), not_after) == cells.end()) {
    return std::move(handler.record);
  }
  // Files list rows in order, but nothing obliges them to; a position given twice keeps the
  // later cell.
  std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
    return std::tie(a.row, a.column) < std::tie(b.row, b.column);
  });
  std::vector<SheetRecordCell> unique;
  unique.reserve(cells.size());
  for (auto& cell : cells) {
    if (!unique.empty() && unique.back().row == cell.row && unique.back().column == cell.column) {
      // For example, two cells at B3 in file order: the second replaces the first.
      unique.back() = std::move(cell);
    } else {
      unique.push_back(std::move(cell));
    }
  }
  cells = std::move(unique);
  return std::move(handler.record);
}

}  // namespace quillo
