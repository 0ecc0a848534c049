// Runs the function library's case files. Format, one item per line:
//   # comment             ignored, as are blank lines
//   A1: text              sets the raw input of A1 (everything after ": ", kept exactly)
//   A1> a | b | c         sets A1, B1, C1 from the " | "-separated texts
//   clear                 drops every input
//   =FORMULA -> expected  evaluates the formula in a cell outside the grid
//   @A1 -> expected       checks the recalculated value of a cell
// Expected values: a number (-0 also checks the sign), ~number (relative 1e-9), nan, inf,
// -inf, TRUE, FALSE, an error text such as #N/A, empty, or "text" with the escapes \\ \" \n
// \t and \u{hex}.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "formula/recalc.h"
#include "model/number_text.h"
#include "runtime/text/utf8.h"

namespace quillo {

namespace utf8 = zarn::utf8;
namespace {

// Each "=" line is evaluated in this one cell, so its formula sees every input set so far and the
// check leaves no trace.
constexpr CellCoord kFormulaCell{100000, 0};

// Letters read as bijective base 26 (A = 1, Z = 26, AA = 27) and digits as a 1-based row, then
// both drop by one: "B3" gives column 1, row 2. Lowercase letters or any character after the
// digits give nothing.
std::optional<CellCoord> parse_a1(std::string_view s) {
  std::uint32_t col = 0, row = 0;
  std::size_t i = 0;
  while (i < s.size() && s[i] >= 'A' && s[i] <= 'Z') col = col * 26 + (s[i++] - 'A' + 1);
  // i == 0 means there were no letters, and i == s.size() means there were no digits.
  if (i == 0 || i == s.size()) return std::nullopt;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    row = row * 10 + (s[i] - '0');
  }
  return CellCoord{col - 1, row - 1};
}

std::string unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char c = s[++i];
    if (c == 'n')
      out += '\n';
    else if (c == 't')
      out += '\t';
    else if (c == 'u' && i + 1 < s.size() && s[i + 1] == '{') {
      // The hex digits lie between i + 2 and end. i is left on '}' so that the loop's ++i steps
      // past it.
      const std::size_t end = s.find('}', i);
      utf8::append(out, static_cast<char32_t>(
                           std::stoul(std::string(s.substr(i + 2, end - i - 2)), nullptr, 16)));
      i = end;
    } else
      out += c;
  }
  return out;
}

// Gives the text used in failure messages; texts over 80 bytes are shown by length only, to keep
// messages readable.
std::string describe(const CellValue& v) {
  switch (v.kind()) {
    case CellValue::Kind::Empty:
      return "empty";
    case CellValue::Kind::Number:
      return "number " + shortest_number_text(v.as_number());
    case CellValue::Kind::Text: {
      const std::string_view text = v.as_text();
      if (text.size() > 80) return "a text of " + std::to_string(text.size()) + " bytes";
      return "text \"" + std::string(text) + "\"";
    }
    case CellValue::Kind::Bool:
      return v.as_bool() ? "TRUE" : "FALSE";
    case CellValue::Kind::Error:
      return formula_error_name(v.as_error());
  }
  return "?";
}

// Nothing when `actual` is as expected, else why not.
std::optional<std::string> mismatch(std::string_view expected, const CellValue& actual) {
  const auto fail = [&] {
    return "expected " + std::string(expected) + ", got " + describe(actual);
  };
  // The named forms are tested before any number parse, so "empty", TRUE, FALSE and error texts
  // never reach parse_decimal.
  if (expected == "empty") return actual.is_empty() ? std::nullopt : std::optional(fail());
  if (expected == "TRUE" || expected == "FALSE") {
    return actual.is_bool() && actual.as_bool() == (expected == "TRUE") ? std::nullopt
                                                                        : std::optional(fail());
  }
  if (expected.starts_with('#')) {
    return actual.is_error() && expected == formula_error_name(actual.as_error())
               ? std::nullopt
               : std::optional(fail());
  }
  if (expected.starts_with('"')) {
    // The first and last characters are taken to be the quotes and are dropped before unescaping.
    const std::string text = unescape(expected.substr(1, expected.size() - 2));
    return actual.is_text() && actual.as_text() == text ? std::nullopt : std::optional(fail());
  }
  // With ~, the slack is 1e-9 times max(1, |x|): about 1e-6 for ~1000, but a flat 1e-9 for ~0.001.
  const bool approximate = expected.starts_with('~');
  const auto x = parse_decimal(approximate ? expected.substr(1) : expected);
  if (!x) return "malformed expectation " + std::string(expected);
  if (!actual.is_number()) return fail();
  const double y = actual.as_number();
  // NaN never equals itself, so a NaN expectation is matched with isnan instead of ==.
  if (std::isnan(*x)) return std::isnan(y) ? std::nullopt : std::optional(fail());
  if (approximate) {
    return std::fabs(y - *x) <= 1e-9 * std::max(1.0, std::fabs(*x)) ? std::nullopt
                                                                    : std::optional(fail());
  }
  // −0 == 0 holds in floating point, so the sign is checked on its own, and only for the exact
  // text "-0".
  if (y != *x || (expected == "-0" && !std::signbit(y))) return fail();
  return std::nullopt;
}

// Inputs build up in `cells` line by line. Each check line evaluates a copy with a full
// evaluate_sheet, so checks never change what later lines see. A failed check is reported at its
// file and line, and the run goes on; only a file that cannot be opened stops it.
void run_case_file(const std::string& name) {
  const std::string path = std::string(QUILLO_TEST_DATA_DIR) + "/cases/" + name;
  std::ifstream in(path);
  ASSERT_TRUE(in) << "cannot open " << path;
  SheetInputs cells;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = path + ":" + std::to_string(number);
    if (line.empty() || line.starts_with('#')) continue;
    if (line == "clear") {
      cells.clear();
      continue;
    }
    // rfind takes the last " -> ", so an arrow inside a formula's string literal stays part of the
    // formula.
    const std::size_t arrow = line.rfind(" -> ");
    // A line with an arrow that starts with neither '=' nor '@' falls through and is read as an
    // input line.
    if (arrow != std::string::npos && (line.starts_with('=') || line.starts_with('@'))) {
      SheetInputs inputs = cells;
      CellCoord key = kFormulaCell;
      if (line.starts_with('=')) {
        // The stored text keeps its leading '=', so it is the formula exactly as written on the
        // line.
        inputs[kFormulaCell] = line.substr(0, arrow);
      } else {
        const auto ref = parse_a1(line.substr(1, arrow - 1));
        ASSERT_TRUE(ref) << where << ": bad reference";
        key = *ref;
      }
      const SheetValues values = evaluate_sheet(inputs);
      const CellValue* value = values.find(key.col, key.row);
      // A cell without a stored value reads as empty, so "empty" can be expected of cells that
      // were never set.
      const CellValue actual = value ? *value : CellValue();
      if (const auto why = mismatch(line.substr(arrow + 4), actual)) {
        ADD_FAILURE_AT(path.c_str(), number) << line.substr(0, arrow) << ": " << *why;
      }
      continue;
    }
    const std::size_t colon = line.find(": ");
    const std::size_t row_mark = line.find("> ");
    // The prefix must parse as a reference, so a line with ": " further on is not taken as an
    // input; everything after ": " is stored unchanged.
    if (colon != std::string::npos && parse_a1(line.substr(0, colon))) {
      cells[*parse_a1(line.substr(0, colon))] = line.substr(colon + 2);
    } else if (row_mark != std::string::npos && parse_a1(line.substr(0, row_mark))) {
      CellCoord key = *parse_a1(line.substr(0, row_mark));
      std::string_view rest = std::string_view(line).substr(row_mark + 2);
      // "A1> 1 | 2 | 3" writes A1, B1 and C1. The last piece takes the rest of the line once no "
      // | " remains, and a piece may be empty.
      while (true) {
        const std::size_t bar = rest.find(" | ");
        cells[key] = std::string(rest.substr(0, bar));
        if (bar == std::string_view::npos) break;
        rest.remove_prefix(bar + 3);
        ++key.col;
      }
    } else {
      ADD_FAILURE_AT(path.c_str(), number) << "unreadable line: " << line;
    }
  }
}

TEST(FormulaCases, Evaluation) {
  run_case_file("evaluation.txt");
}
TEST(FormulaCases, Aggregate) {
  run_case_file("aggregate.txt");
}
TEST(FormulaCases, Logical) {
  run_case_file("logical.txt");
}
TEST(FormulaCases, Math) {
  run_case_file("math.txt");
}
TEST(FormulaCases, Lookup) {
  run_case_file("lookup.txt");
}
TEST(FormulaCases, Text) {
  run_case_file("text.txt");
}
TEST(FormulaCases, DateTime) {
  run_case_file("datetime.txt");
}

}  // namespace
}  // namespace quillo
