#include "interchange/xlsx/xlsx_export.h"

#include <locale.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "interchange/dialect/formula_dialect.h"
#include "interchange/export/unique_sheet_names.h"
#include "interchange/package/xml_safe_text.h"
#include "interchange/records/sheet_record.h"
#include "interchange/xlsx/xlsx_cached_results.h"
#include "model/cell_address.h"
#include "model/number_text.h"
#include "model/unicode.h"
#include "runtime/text/utf8.h"

namespace quillo {

namespace {

constexpr std::size_t kMaxSheetNameChars = 31;
constexpr std::uint8_t kKindCurrency = 2;
constexpr std::uint8_t kKindDate = 4;
constexpr std::uint8_t kKindBoolean = 6;
constexpr std::uint8_t kKindText = 7;

// By currency parameter: USD, EUR, GBP, JPY, CHF, CAD, AUD, CNY, INR.
constexpr std::string_view kCurrencyFormats[] = {
    "$#,##0.00", "#,##0.00 €", "£#,##0.00", "¥#,##0",    "#,##0.00 \"CHF\"",
    "$#,##0.00", "$#,##0.00",  "¥#,##0.00", "₹#,##0.00",
};

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return ascii_lower(a) == ascii_lower(b);
}

std::string writer_error(lxw_error error) {
  return lxw_strerror(error);
}

// The writer prints numbers with the C library, which follows LC_NUMERIC; pin this thread
// to the "C" locale for the duration of an export so a comma never becomes the decimal point.
class ThreadCLocale {
 public:
  ThreadCLocale() {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    if (c_locale != locale_t{}) previous_ = uselocale(c_locale);
  }
  ~ThreadCLocale() {
    if (previous_ != locale_t{}) uselocale(previous_);
  }
  ThreadCLocale(const ThreadCLocale&) = delete;
  ThreadCLocale& operator=(const ThreadCLocale&) = delete;

 private:
  locale_t previous_{};
};

struct WorkbookCloser {
  lxw_workbook* workbook;
  ~WorkbookCloser() {
    if (workbook != nullptr) lxw_workbook_free(workbook);
  }
};

class FormatCache {
 public:
  explicit FormatCache(lxw_workbook* workbook) : workbook_(workbook) {}
  lxw_format* get(std::uint8_t kind, std::uint8_t parameter) {
    const auto text = xlsx_number_format(kind, parameter);
    if (!text) return nullptr;
    auto [it, inserted] = formats_.try_emplace(std::string(*text), nullptr);
    if (inserted) {
      it->second = workbook_add_format(workbook_);
      if (it->second != nullptr) format_set_num_format(it->second, it->first.c_str());
    }
    return it->second;
  }

 private:
  lxw_workbook* workbook_;
  std::map<std::string, lxw_format*> formats_;
};

// The writer prints numbers with 16 significant digits; one that needs 17 to read back the
// same is listed with its exact text.
void keep_exact_number(std::vector<CachedResult>& retyped, std::uint32_t row, std::uint32_t column,
                       double x) {
  char buffer[40];
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, 16);
  if (written.ec == std::errc() && parse_decimal(std::string_view(buffer, written.ptr)) == x)
    return;
  retyped.push_back(
      {format_cell_address(column, row), CachedResultType::Number, shortest_number_text(x)});
}

// Appends to `retyped` a formula cell whose string cache is a truth value or an error, and a
// number that the writer would round.
lxw_error write_cell(lxw_worksheet* sheet, FormatCache& formats, std::uint32_t row,
                     std::uint32_t column, const GridCell& cell,
                     std::vector<CachedResult>& retyped) {
  const auto r = static_cast<lxw_row_t>(row);
  const auto c = static_cast<lxw_col_t>(column);
  if (column > std::numeric_limits<lxw_col_t>::max()) return LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
  lxw_format* format = formats.get(cell.kind, cell.parameter);
  if (cell.formula) {
    const auto ooxml = ooxml_from_formula(*cell.formula);
    // Readers refuse a formula they cannot parse; its text is what was typed.
    if (!ooxml)
      return worksheet_write_string(sheet, r, c, xml_safe_text(*cell.formula).c_str(), nullptr);
    // The writer puts formulas and their results into the XML as they are.
    const std::string f = xml_safe_text(*ooxml);
    // A numeric result is cached as a number, so readers that do not recalculate show a number;
    // a text result is cached as the text it is, however much it looks like a number.
    if (const auto number = cell.text_value ? std::nullopt : parse_decimal(cell.text);
        number && std::isfinite(*number)) {
      const double x = cell.kind == kKindDate ? xlsx_date_serial(*number) : *number;
      keep_exact_number(retyped, row, column, x);
      return worksheet_write_formula_num(sheet, r, c, f.c_str(), format, x);
    }
    if (cell.text_value) {
      // Cached as the string it is.
    } else if (cell.text == "TRUE" || cell.text == "FALSE") {
      retyped.push_back({format_cell_address(column, row), CachedResultType::Boolean});
    } else if (sheet_error_from_text(cell.text)) {
      retyped.push_back({format_cell_address(column, row), CachedResultType::Error});
    }
    return worksheet_write_formula_str(sheet, r, c, f.c_str(), format,
                                       xml_safe_text(cell.text).c_str());
  }
  if (cell.text_value) return worksheet_write_string(sheet, r, c, cell.text.c_str(), nullptr);
  if (auto number = parse_decimal(cell.text)) {
    // "inf" and "nan" have no XLSX number form; as text they stay readable.
    if (!std::isfinite(*number))
      return worksheet_write_string(sheet, r, c, cell.text.c_str(), nullptr);
    if (cell.kind == kKindDate) *number = xlsx_date_serial(*number);
    if (cell.kind == kKindText && format == nullptr)
      return worksheet_write_string(sheet, r, c, cell.text.c_str(), nullptr);
    keep_exact_number(retyped, row, column, *number);
    return worksheet_write_number(sheet, r, c, *number, format);
  }
  if (cell.kind == kKindBoolean) {
    return worksheet_write_boolean(sheet, r, c, equals_ignoring_ascii_case(cell.text, "true"),
                                   nullptr);
  }
  return worksheet_write_string(sheet, r, c, cell.text.c_str(), nullptr);
}

}  // namespace

double xlsx_date_serial(double serial) {
  return serial >= 2 && serial < kFirstTrueXlsxSerial ? serial - 1 : serial;
}

double serial_from_xlsx_date(double serial) {
  return serial >= 1 && serial < kFalseLeapDay ? serial + 1 : serial;
}

std::optional<std::string_view> xlsx_number_format(std::uint8_t kind, std::uint8_t parameter) {
  switch (kind) {
    case 1:
      return "#,##0.00";
    case kKindCurrency:
      return kCurrencyFormats[parameter < std::size(kCurrencyFormats) ? parameter : 0];
    case 3:
      return "0.00%";
    case 4:
      return "yyyy-mm-dd";
    case 5:
      return "hh:mm";
    default:
      return std::nullopt;
  }
}

std::vector<std::string> unique_xlsx_sheet_names(std::span<const ExportSnapshot> snapshots) {
  return unique_sheet_names(snapshots, kMaxSheetNameChars);
}

std::expected<void, std::string> export_xlsx(const std::filesystem::path& destination,
                                             std::span<const ExportSnapshot> snapshots) {
  ThreadCLocale c_locale;
  WorkbookCloser owner{workbook_new(destination.c_str())};
  if (owner.workbook == nullptr)
    return std::unexpected(writer_error(LXW_ERROR_MEMORY_MALLOC_FAILED));
  FormatCache formats(owner.workbook);

  const auto names = unique_xlsx_sheet_names(snapshots);
  std::vector<std::vector<CachedResult>> retyped(snapshots.size());
  for (std::size_t i = 0; i < snapshots.size(); ++i) {
    if (const lxw_error e = workbook_validate_sheet_name(owner.workbook, names[i].c_str());
        e != LXW_NO_ERROR) {
      return std::unexpected(writer_error(e));
    }
    lxw_worksheet* sheet = workbook_add_worksheet(owner.workbook, names[i].c_str());
    if (sheet == nullptr) return std::unexpected(writer_error(LXW_ERROR_MEMORY_MALLOC_FAILED));
    for (const auto& placed : snapshots[i].cells()) {
      if (const lxw_error e =
              write_cell(sheet, formats, placed.row, placed.column, placed.cell, retyped[i]);
          e != LXW_NO_ERROR) {
        return std::unexpected(writer_error(e));
      }
    }
  }
  // workbook_close writes the package and frees the workbook whatever the outcome.
  lxw_workbook* workbook = std::exchange(owner.workbook, nullptr);
  if (const lxw_error e = workbook_close(workbook); e != LXW_NO_ERROR) {
    return std::unexpected(writer_error(e));
  }
  const bool any_retyped =
      std::ranges::any_of(retyped, [](const auto& cells) { return !cells.empty(); });
  if (any_retyped) return retype_package_results(destination, retyped);
  return {};
}

}  // namespace quillo
