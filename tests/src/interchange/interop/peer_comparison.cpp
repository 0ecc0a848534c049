/*
 * Compares our evaluated sheets with a peer program's JSON reading of the same file. Sheets pair
 * by name, and cells pair by address within a sheet. Each mismatch is turned into a text and added
 * to the differences, unless a row of the documented table excuses it. our_value puts a GridCell
 * in the reader's {"type","value"} terms. same and excused then decide whether two values agree.
 * documented scans the table and records each row that excuses something. compare_sheet erases
 * every address it handles from its own copy of the peer's cells, so whatever is left is only in
 * the peer's reading.
 */
#include "peer_comparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "interchange/records/export_format.h"
#include "interchange/xlsx/xlsx_export.h"
#include "model/display_text.h"
#include "model/number_text.h"

namespace quillo::testing {
namespace {

using nlohmann::json;

const std::set<std::string> kErrorTexts = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!",
                                           "#NAME?", "#NUM!",   "#N/A"};

// `cells` is one address or an inclusive "A1:B2" range; without a colon both ends are the same
// cell. A range written backwards, such as B2:A1, covers no cell. An entry that does not parse
// fails the test and matches nothing.
bool covers(std::string_view cells, const CellCoord& cell) {
  const std::size_t colon = cells.find(':');
  const auto first = parse_cell_reference(cells.substr(0, colon));
  const auto last =
      colon == std::string_view::npos ? first : parse_cell_reference(cells.substr(colon + 1));
  if (!first || !last) {
    ADD_FAILURE() << "not a cell or a range in the table: " << cells;
    return false;
  }
  return first->col <= cell.col && cell.col <= last->col && first->row <= cell.row &&
         cell.row <= last->row;
}

// "*" matches any value; anything else must match exactly.
bool matches(std::string_view pattern, std::string_view value) {
  return pattern == "*" || pattern == value;
}

// Both sides hold the same value: numbers bit for bit (0 and -0 alike).
bool same(const json& ours, const json& theirs) {
  // With the types unequal, only our empty text against a peer value that is also "" counts as the
  // same.
  if (ours["type"] != theirs["type"]) {
    // An empty text result is no value to a peer.
    return ours["type"] == "s" && ours["value"] == "" && theirs["value"] == "";
  }
  // Doubles compare with ==, so 0 and -0 are equal while any other difference, however small, is
  // not.
  if (ours["type"] == "n") return ours["value"].get<double>() == theirs["value"].get<double>();
  return ours["value"] == theirs["value"];
}

// A number format code as written, without the escapes and quotes that spell the same format.
std::string bare_code(std::string_view code) {
  std::string out;
  for (const char c : code) {
    if (c == '\\' || c == '"') continue;
    // ASCII letters are lowercased, so `"$"#,##0.00` and `$#,##0.00` both become `$#,##0.00` and
    // "General" becomes "general".
    out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return out;
}

// Our General writes at most ten decimals, a peer's at most 15 significant digits: they agree
// on a number whose shortest text fits both and needs no exponent.
bool general_digits_alike(double x) {
  // fmt's "{}" writes the shortest text that reads back as the same double. When that text needs
  // an exponent, the two programs are taken to write different digits.
  const std::string shortest = fmt::format("{}", x);
  if (shortest.find_first_of("eE") != std::string::npos) return false;
  const std::size_t point = shortest.find('.');
  const std::size_t decimals = point == std::string::npos ? 0 : shortest.size() - point - 1;
  std::size_t digits = 0;
  bool leading = true;
  for (const char c : shortest) {
    if (c < '0' || c > '9') continue;
    // Zeros before the first nonzero digit are not significant, so "0.001" counts one digit and
    // "100" counts three. The sign and the point are skipped by the check above.
    if (leading && c == '0') continue;
    leading = false;
    ++digits;
  }
  // 1234.5678901234 passes with 10 decimals and 14 digits; 0.30000000000000004 fails with 17
  // decimals.
  return decimals <= 10 && digits <= 15;
}

}  // namespace

json our_value(const GridCell& cell) {
  // A cell flagged as text stays text even when it reads as a number, such as "0123".
  if (cell.text_value) return {{"type", "s"}, {"value", cell.text}};
  // A text that parses to a non-finite number, such as "inf", falls through and ends as a string.
  if (const auto number = parse_decimal(cell.text); number && std::isfinite(*number)) {
    return {{"type", "n"}, {"value", *number}};
  }
  // Only the uppercase spellings become truth values.
  if (cell.text == "TRUE" || cell.text == "FALSE") {
    return {{"type", "b"}, {"value", cell.text == "TRUE"}};
  }
  if (kErrorTexts.contains(cell.text)) return {{"type", "e"}, {"value", cell.text}};
  return {{"type", "s"}, {"value", cell.text}};
}

std::string our_shown_text(const GridCell& cell) {
  const json value = our_value(cell);
  // Non-numbers show their stored text unchanged. Numbers are formatted with the format built from
  // the cell's kind and parameter.
  if (value["type"] != "n") return cell.text;
  return format_cell_value(CellValue::number(value["value"].get<double>()),
                           number_format_from_bytes(cell.kind, cell.parameter));
}

bool shown_alike(const GridCell& ours, std::string_view code) {
  const json value = our_value(ours);
  // Texts, truth values and errors always count as shown alike, so their shown text is always
  // compared.
  if (value["type"] != "n") return true;
  const NumberFormat format = number_format_from_bytes(ours.kind, ours.parameter);
  const std::string theirs = bare_code(code);
  switch (format.kind) {
    case FormatKind::General:
    case FormatKind::Text:
      // For our General or Text format, the peer's code must be General or "@", and the number
      // must pass the shared-digits test.
      return (theirs == "general" || theirs == "@") &&
             general_digits_alike(value["value"].get<double>());
    case FormatKind::Date:
      // Only the ISO date style and the H24 time style are compared; other styles and Boolean
      // formats skip the shown-text check.
      if (format.date_style != DateStyle::ISO) return false;
      break;
    case FormatKind::Time:
      if (format.time_style != TimeStyle::H24) return false;
      break;
    case FormatKind::Boolean:
      return false;
    default:
      break;
  }
  // When our kind has no xlsx code, the result is false. Otherwise the codes must be equal once
  // escapes, quotes and case are set aside.
  const auto code_of_ours = xlsx_number_format(ours.kind, ours.parameter);
  return code_of_ours && bare_code(*code_of_ours) == theirs;
}

namespace {

// Theirs is ours written with 15 significant digits, either way of rounding a tie (the decimal
// digits that LibreOffice rounds are not the double's).
bool fifteen_digits_of(double ours, double theirs) {
  // Zero is excluded because log10 of zero has no magnitude to scale the unit from.
  if (ours == 0 || !std::isfinite(ours) || !std::isfinite(theirs)) return false;
  // "{:.14e}" writes one digit before the point and 14 after, so theirs must survive a round trip
  // through 15 significant digits.
  const auto written = parse_decimal(fmt::format("{:.14e}", theirs));
  if (!written || *written != theirs) return false;
  // The unit is one step in ours' 15th significant digit. For 1234.5 the floor of log10 is 3, so
  // the unit is 1e-11 and theirs may be up to 5e-12 away, plus four of ours' ulps.
  const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(ours))) - 14);
  const double ulp = std::nextafter(std::fabs(ours), INFINITY) - std::fabs(ours);
  return std::fabs(ours - theirs) <= 0.5 * unit + 4 * ulp;
}

}  // namespace

bool excused(Rule rule, const json& ours, const json& theirs) {
  const bool numbers = ours["type"] == "n" && theirs["type"] == "n";
  switch (rule) {
    case Rule::Differs:
      // Differs excuses every pair of values.
      return true;
    case Rule::FifteenDigits:
      return numbers &&
             fifteen_digits_of(ours["value"].get<double>(), theirs["value"].get<double>());
    case Rule::LastDigits: {
      if (!numbers) return false;
      const double x = ours["value"].get<double>();
      // The tolerance scales with ours. At 100 it is 1e-12; at 0 only an exact 0 would pass, and
      // same() already accepts that.
      return std::fabs(x - theirs["value"].get<double>()) <= 1e-14 * std::fabs(x);
    }
    case Rule::TextReadsAsValue: {
      if (ours["type"] != "s") return false;
      const std::string text = ours["value"].get<std::string>();
      // An empty optional from parse_decimal compares unequal to any double, so a text that does
      // not parse is not excused.
      if (theirs["type"] == "n") return parse_decimal(text) == theirs["value"].get<double>();
      if (theirs["type"] != "b") return false;
      std::string upper;
      // ASCII uppercasing lets "true" or "True" match a peer truth value.
      for (const char c : text) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
      return upper == (theirs["value"].get<bool>() ? "TRUE" : "FALSE");
    }
    case Rule::SheetNamedAfterFile:
      // This rule excuses a sheet pairing in compare and never a cell value.
      return false;
  }
  return false;
}

bool PeerComparison::documented(const Comparing& at, Rule rule, const std::string& sheet,
                                const std::optional<CellCoord>& cell) const {
  for (std::size_t i = 0; i < table_.size(); ++i) {
    const Documented& d = table_[i];
    // Rows are tried in table order and the first match wins. A `cell` of nullopt matches only
    // rows whose cells are "*", and covers runs only when a cell is given.
    if (d.rule == rule && matches(d.file, at.file) && matches(d.peer, at.peer) &&
        matches(d.leg, at.leg) && matches(d.sheet, sheet) &&
        (std::string_view(d.cells) == "*" || (cell && covers(d.cells, *cell)))) {
      // used_rows_ is mutable, so this const lookup can still record which rows did any work.
      used_rows_.insert(i);
      return true;
    }
  }
  return false;
}

void PeerComparison::compare(const Comparing& at, std::span<const ExportSnapshot> ours,
                             const json& theirs,
                             const std::map<std::string, std::vector<CsvField>>& shown,
                             const std::optional<std::string>& named_after_file) {
  std::set<std::string> paired;
  for (const ExportSnapshot& sheet : ours) {
    std::optional<std::size_t> match;
    for (std::size_t s = 0; s < theirs.size(); ++s) {
      // There is no break, so if two peer sheets share the name, the last one is paired.
      if (theirs[s]["name"] == sheet.name) match = s;
    }
    // The file-name pairing is tried only when each side has exactly one sheet, the peer's sheet
    // carries `named_after_file`, and a whole-sheet SheetNamedAfterFile row applies.
    if (!match && named_after_file && ours.size() == 1 && theirs.size() == 1 &&
        theirs[0]["name"] == *named_after_file &&
        documented(at, Rule::SheetNamedAfterFile, "*", std::nullopt)) {
      match = 0;
    }
    if (!match) {
      // A sheet of ours with no partner is reported unless a Differs row covers that whole sheet.
      if (!documented(at, Rule::Differs, sheet.name, std::nullopt)) {
        add(fmt::format("{} {} {}: our sheet {} is not among the peer's", at.file, at.peer, at.leg,
                        sheet.name));
      }
      continue;
    }
    // The peer's name is recorded, not ours, so a sheet paired by file name is not reported again
    // in the loop below.
    paired.insert(theirs[*match]["name"].get<std::string>());
    const auto text = shown.find(sheet.name);
    // Without shown text for this sheet, the pointer is null and shown texts are not compared.
    compare_sheet(at, sheet, theirs[*match]["cells"],
                  text == shown.end() ? nullptr : &text->second);
  }
  for (const json& sheet : theirs) {
    const std::string name = sheet["name"].get<std::string>();
    if (!paired.contains(name) && !documented(at, Rule::Differs, name, std::nullopt)) {
      add(fmt::format("{} {} {}: the peer's sheet {} is not among ours", at.file, at.peer, at.leg,
                      name));
    }
  }
}

// `theirs` is taken by value, so the erasures below leave the caller's JSON untouched.
void PeerComparison::compare_sheet(const Comparing& at, const ExportSnapshot& sheet, json theirs,
                                   const std::vector<CsvField>* shown) {
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> shown_at;
  if (shown != nullptr) {
    // A later field at the same row and column replaces an earlier one.
    for (const CsvField& field : *shown) shown_at[{field.row, field.column}] = field.text;
  }
  const auto place = [&](const std::string& address) {
    return fmt::format("{} {} {} {}!{}", at.file, at.peer, at.leg, sheet.name, address);
  };
  for (const auto& placed : sheet.cells()) {
    const std::string address = format_cell_address(placed.column, placed.row);
    const CellCoord coord{placed.column, placed.row};
    const json mine = our_value(placed.cell);
    // The Differs lookup is lazy, so a row is marked used only when it excuses something actually
    // found.
    const auto known = [&] { return documented(at, Rule::Differs, sheet.name, coord); };
    if (!theirs.contains(address)) {
      // Our empty text needs no partner cell in the peer.
      if (!(mine["type"] == "s" && mine["value"] == "") && !known()) {
        add(fmt::format("{}: ours {}, none in the peer's", place(address), mine.dump()));
      }
      continue;
    }
    const json& cell = theirs[address];
    // Counts every cell present on both sides, whether or not the values agree.
    ++compared_values_;
    bool equal = same(mine, cell);
    for (const Rule rule : {Rule::FifteenDigits, Rule::LastDigits, Rule::TextReadsAsValue}) {
      // The loop short-circuits. Once one rule excuses the pair, later rules are not consulted and
      // their rows are not marked used. A rule's row is looked up only when that rule fits the two
      // values.
      equal = equal || (excused(rule, mine, cell) && documented(at, rule, sheet.name, coord));
    }
    if (!equal && !known()) {
      add(fmt::format("{}: ours {}, the peer's {} ({})", place(address), mine.dump(), cell.dump(),
                      placed.cell.formula.value_or("")));
    }
    // Shown texts are compared only for values that agree or are excused. A peer cell without
    // "code" is treated as General.
    if (equal && shown != nullptr && shown_alike(placed.cell, cell.value("code", "General"))) {
      ++compared_texts_;
      const auto field = shown_at.find({placed.row, placed.column});
      // A cell with no shown field in the peer counts as showing empty text.
      const std::string peer_text = field == shown_at.end() ? "" : field->second;
      const std::string our_text = our_shown_text(placed.cell);
      if (peer_text != our_text && !known()) {
        add(fmt::format("{}: shows {:?} here, {:?} in the peer (format {:?})", place(address),
                        our_text, peer_text, cell.value("code", "General")));
      }
    }
    // Removing the matched address leaves `theirs` holding only the cells we lack.
    theirs.erase(address);
  }
  for (const auto& [address, cell] : theirs.items()) {
    // The peer's empty texts are skipped, mirroring the rule for ours above.
    if (cell["type"] == "s" && cell["value"] == "") continue;
    // An address that does not parse yields no cell, so only whole-sheet rows can excuse it.
    if (!documented(at, Rule::Differs, sheet.name, parse_cell_reference(address))) {
      add(fmt::format("{}: none of ours, the peer's {}", place(address), cell.dump()));
    }
  }
}

}  // namespace quillo::testing
