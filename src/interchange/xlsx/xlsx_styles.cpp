/*
 * Works out how an XLSX workbook's cell styles show numbers. classify_number_format scans a format
 * code for date and clock letters. number_format_of_code adds a kind and a parameter byte for
 * date, time, percent, currency and two-decimal number codes, and builtin_number_format maps
 * built-in ids to codes or classes. StylesHandler then reads the styles part in document order:
 * numFmt entries are kept by id, and each xf inside cellXfs adds one format. Style index n is
 * therefore the n-th cellXfs xf, and it sees only the custom formats read before it.
 */
#include "interchange/xlsx/xlsx_styles.h"

#include <cctype>
#include <map>
#include <optional>

#include "interchange/package/package_part.h"
#include "interchange/package/xml_number.h"
#include "interchange/xlsx/ooxml_names.h"
#include "model/number_text.h"
#include "model/unicode.h"

namespace quillo {

XlsxNumberClass classify_number_format(std::string_view code) {
  bool date = false;
  bool time = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    // Lowercasing lets 'D', 'Y', 'M', 'H' and 'S' count like their lowercase forms.
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(code[i])));
    if (c == '"') {
      const auto close = code.find('"', i + 1);
      // An unclosed quote ends the scan, so nothing after it is classified.
      if (close == std::string_view::npos) break;
      i = close;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;  // the next character is shown or padded literally
    } else if (c == '[') {
      const auto close = code.find(']', i + 1);
      if (close == std::string_view::npos) break;
      const auto inside = code.substr(i + 1, close - i - 1);
      // Elapsed hours, minutes or seconds: [h], [mm], [ss].
      if (!inside.empty() && inside.find_first_not_of(inside[0]) == std::string_view::npos &&
          std::string_view("hHmMsS").find(inside[0]) != std::string_view::npos) {
        time = true;
      }
      i = close;
    } else if (c == 'd' || c == 'y' || c == 'm') {
      date = true;
    } else if (c == 'h' || c == 's') {
      time = true;
    }
  }
  // "m" next to hours or seconds is minutes, not months.
  if (date && time) {
    bool day_or_year = false;
    for (char c : code) day_or_year |= (c == 'd' || c == 'D' || c == 'y' || c == 'Y');
    if (!day_or_year) return XlsxNumberClass::Time;
  }
  if (date) return XlsxNumberClass::Date;
  if (time) return XlsxNumberClass::Time;
  return XlsxNumberClass::Number;
}

XlsxNumberClass builtin_number_class(std::uint32_t id) {
  // Any id outside these ranges, unknown ids included, is a Number.
  if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58)) {
    return XlsxNumberClass::Date;
  }
  if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47)) return XlsxNumberClass::Time;
  return XlsxNumberClass::Number;
}

namespace {

constexpr std::uint8_t kKindNumber = 1;
constexpr std::uint8_t kKindCurrency = 2;
constexpr std::uint8_t kKindPercent = 3;
constexpr std::uint8_t kKindDate = 4;
constexpr std::uint8_t kKindTime = 5;

// The first section of a code with quoted text kept and brackets ([Red], [$€-407]) opened up
// to what they show.
struct CodeParts {
  std::string shown;    // characters outside quotes and brackets
  std::string symbols;  // quoted text and bracketed currency symbols
};

CodeParts code_parts(std::string_view code) {
  CodeParts parts;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    // Only the text before the first ';' is read.
    if (c == ';') break;
    if (c == '"') {
      const auto close = code.find('"', i + 1);
      parts.symbols.append(code.substr(
          i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
      if (close == std::string_view::npos) break;
      i = close;
    } else if (c == '\\' && i + 1 < code.size()) {
      parts.symbols += code[++i];
    } else if (c == '[') {
      const auto close = code.find(']', i + 1);
      if (close == std::string_view::npos) break;
      const auto inside = code.substr(i + 1, close - i - 1);
      // For example, "[$€-407]" adds "€", the text between '$' and '-'; "[Red]" adds nothing.
      if (inside.starts_with('$')) parts.symbols.append(inside.substr(1, inside.find('-') - 1));
      i = close;
    } else {
      parts.shown += c;
    }
  }
  return parts;
}

// Our currency parameter for the symbol a code shows; the order is the Currency enum's.
std::optional<std::uint8_t> currency_of_symbols(std::string_view symbols, bool decimals) {
  // The order of tests decides codes with several symbols: "CHF" comes before the others, and '$'
  // counts only when no other symbol is found.
  if (symbols.find("CHF") != std::string_view::npos) return 4;
  if (symbols.find("\u20ac") != std::string_view::npos) return 1;  // €
  if (symbols.find("\u00a3") != std::string_view::npos) return 2;  // £
  if (symbols.find("\u20b9") != std::string_view::npos) return 8;  // ₹
  if (symbols.find("\u00a5") != std::string_view::npos ||
      symbols.find("\uffe5") != std::string_view::npos)
    return decimals ? 7 : 3;  // ¥: yuan with cents, yen without
  if (symbols.find('$') != std::string_view::npos) return 0;
  return std::nullopt;
}

}  // namespace

XlsxNumberFormat number_format_of_code(std::string_view code) {
  const XlsxNumberClass number_class = classify_number_format(code);
  // Date codes carry no parameter; time codes carry 1 when they use a 12-hour clock.
  if (number_class == XlsxNumberClass::Date) return {number_class, kKindDate, 0};
  if (number_class == XlsxNumberClass::Time) {
    const std::string upper = ascii_upper(code);
    const bool h12 =
        upper.find("AM/PM") != std::string::npos || upper.find("A/P") != std::string::npos;
    return {number_class, kKindTime, static_cast<std::uint8_t>(h12 ? 1 : 0)};
  }
  CodeParts parts = code_parts(code);
  // "$" is shown as itself, outside quotes.
  for (char& c : parts.shown) {
    if (c == '$') parts.symbols += '$';
  }
  const bool decimals = parts.shown.find(".0") != std::string::npos;
  // Percent is tested before currency, so a code showing both % and a symbol is a percent.
  if (parts.shown.find('%') != std::string::npos) return {number_class, kKindPercent, 0};
  // A symbol may also stand unquoted ("#,##0.00 €").
  if (const auto currency = currency_of_symbols(parts.symbols + parts.shown, decimals)) {
    return {number_class, kKindCurrency, *currency};
  }
  // For example, "#,##0.00" holds only digits, separators and spaces and contains ".00", so it
  // gets kind Number. "0.0" has no ".00" and gets kind 0.
  const bool digits_only =
      !parts.shown.empty() && parts.shown.find_first_not_of("#0,. ") == std::string::npos;
  if (digits_only && parts.shown.find(".00") != std::string::npos) {
    return {number_class, kKindNumber, 0};
  }
  return {number_class, 0, 0};
}

XlsxNumberFormat builtin_number_format(std::uint32_t id) {
  static constexpr std::pair<std::uint32_t, std::string_view> kCodes[] = {
      {2, "0.00"},     {4, "#,##0.00"},    {7, "$#,##0.00"},   {8, "$#,##0.00"},      {9, "0%"},
      {10, "0.00%"},   {14, "yyyy-mm-dd"}, {18, "h:mm AM/PM"}, {19, "h:mm:ss AM/PM"}, {20, "h:mm"},
      {21, "h:mm:ss"}, {45, "mm:ss"},      {46, "[h]:mm:ss"},  {47, "mm:ss.0"}};
  for (const auto& [builtin, code] : kCodes) {
    if (builtin == id) return number_format_of_code(code);
  }
  // Ids with no code in the table get only their class; a date class also gets the date kind, and
  // everything else gets kind 0.
  return {
      builtin_number_class(id),
      static_cast<std::uint8_t>(builtin_number_class(id) == XlsxNumberClass::Date ? kKindDate : 0),
      0};
}

namespace {

constexpr std::size_t kMaxCustomFormats = 65'536;

class StylesHandler : public XmlHandler {
 public:
  void start_element(const XmlName& name, const XmlAttributes& attributes) override {
    if (!is_spreadsheetml(name.ns)) return;
    if (name.local == "numFmt") {
      // An entry without a readable numFmtId is dropped. A later entry with the same id replaces
      // the earlier one.
      const auto id = parse_xml_unsigned(attributes.get({}, "numFmtId").value_or(""));
      // Real workbooks hold a few hundred; a flood of them is not kept.
      if (id && custom_.size() < kMaxCustomFormats)
        custom_[*id] = number_format_of_code(attributes.get({}, "formatCode").value_or(""));
    } else if (name.local == "cellXfs") {
      // Only xf inside cellXfs is counted, since cell s attributes index that list; xf elsewhere
      // would shift the indexes.
      in_cell_xfs_ = true;
    } else if (name.local == "xf" && in_cell_xfs_) {
      // A missing numFmtId means built-in 0. Ids above UINT32_MAX are clamped before the built-in
      // lookup, where they fall outside every range and become Number.
      const auto id = parse_xml_unsigned(attributes.get({}, "numFmtId").value_or("0")).value_or(0);
      const auto custom = custom_.find(id);
      styles.add_style(custom != custom_.end() ? custom->second
                                               : builtin_number_format(static_cast<std::uint32_t>(
                                                     std::min<std::uint64_t>(id, UINT32_MAX))));
    }
  }
  void end_element(const XmlName& name) override {
    if (is_spreadsheetml(name.ns) && name.local == "cellXfs") in_cell_xfs_ = false;
  }

  XlsxStyles styles;

 private:
  std::map<std::uint64_t, XlsxNumberFormat> custom_;
  bool in_cell_xfs_ = false;
};

}  // namespace

std::expected<XlsxStyles, std::string> read_xlsx_styles(ZipReader& package, std::string_view part) {
  StylesHandler handler;
  if (auto read = read_xml_part(package, part, handler); !read) {
    return std::unexpected(read.error());
  }
  return std::move(handler.styles);
}

}  // namespace quillo
