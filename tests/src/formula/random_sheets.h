#pragma once
// Random sheets for differential tests: literals, texts and nested formulas of the supported
// functions, with columns that repeat one shape (running totals, shared lookups, conditional
// aggregates) and deep chains with cycles through them.

#include <cstdint>
#include <iterator>
#include <random>
#include <string>

#include "formula/sheet_inputs.h"
#include "model/cell_address.h"

namespace quillo::testing {

class SheetGenerator {
 public:
  SheetGenerator(unsigned seed, std::uint32_t cols, std::uint32_t rows)
      : random_(seed), cols_(cols), rows_(rows) {}

  SheetInputs sheet() {
    SheetInputs inputs;
    for (std::uint32_t r = 0; r < rows_; ++r) {
      for (std::uint32_t c = 0; c < cols_; ++c) {
        const int kind = pick(100);
        if (kind < 28) continue;
        inputs[{c, r}] = kind < 55 ? number() : kind < 65 ? text() : "=" + formula(3);
      }
    }
    // Columns that repeat one shape down the rows: running totals, lookups into a fixed table,
    // relative neighbours, so shared trees and range caches come into play.
    const std::uint32_t c = cols_;
    for (std::uint32_t r = 0; r < rows_; ++r) {
      const std::string row = std::to_string(r + 1);
      const std::string top = std::to_string(1 + pick(3));
      inputs[{c, r}] = "=SUM($B$" + top + ":B" + row + ")";
      inputs[{c + 1, r}] = "=SUM(A$1:" + cell(pick(cols_), r) + ")";
      inputs[{c + 2, r}] = "=VLOOKUP(" + cell(pick(cols_), pick(rows_)) + ",$A$1:$C$" +
                           std::to_string(rows_) + "," + std::to_string(1 + pick(3)) + "," +
                           (pick(3) == 0 ? "TRUE" : "FALSE") + ")";
      inputs[{c + 3, r}] = "=MATCH(" + operand() + ",$B$1:$B$" + std::to_string(rows_) + "," +
                           std::to_string(static_cast<int>(pick(3)) - 1) + ")";
      inputs[{c + 4, r}] = "=" + cell(c + 4, r == 0 ? 0 : r - 1) + "+" + cell(pick(cols_), r);
      // Approximate lookups of keys of every kind into lines that many formulas share: a
      // column of numbers (mostly ascending, with gaps, NaN and numeric texts) and the mixed
      // first rows and columns.
      const std::uint32_t n = cols_ + 8;
      switch (pick(8)) {
        case 0:
          break;  // a gap
        case 1:
          inputs[{n, r}] = pick(4) == 0 ? "nan" : (pick(2) ? " 5 " : "TRUE");
          break;
        default:
          inputs[{n, r}] = std::to_string(static_cast<int>(r * 2) - static_cast<int>(pick(5)));
          break;
      }
      const std::string letters = format_cell_address(n, 0).substr(0, 1);
      const std::string numbers = "$" + letters + "$1:$" + letters + "$" + std::to_string(rows_);
      const std::string key = pick(3) == 0 ? lookup_key() : operand();
      switch (pick(5)) {
        case 0:
          inputs[{n + 1, r}] = "=VLOOKUP(" + key + "," + numbers + ",1,TRUE)";
          break;
        case 1:
          inputs[{n + 1, r}] = "=MATCH(" + key + "," + numbers + "," + (pick(2) ? "1)" : "-1)");
          break;
        case 2:
          inputs[{n + 1, r}] =
              "=HLOOKUP(" + key + ",$A$1:$F$2," + std::to_string(1 + pick(2)) + ")";
          break;
        case 3:
          inputs[{n + 1, r}] = "=MATCH(" + key + ",$A$1:$F$1," + (pick(2) ? "1)" : "-1)");
          break;
        default:
          inputs[{n + 1, r}] = "=VLOOKUP(" + key + ",$A$1:$B$" + std::to_string(rows_) + ",2)";
          break;
      }
      // Conditional aggregates over ranges that many formulas share.
      const std::string rows = std::to_string(rows_);
      const std::string a = "$A$1:$A$" + rows, b = "$B$1:$B$" + rows, e = "$E$1:$E$" + rows;
      switch (pick(6)) {
        case 0:
          inputs[{c + 5, r}] = "=COUNTIF(" + a + "," + criterion() + ")";
          break;
        case 1:
          inputs[{c + 5, r}] = "=SUMIF(" + b + "," + criterion() + (pick(2) ? ")" : "," + e + ")");
          break;
        case 2:
          inputs[{c + 5, r}] = "=AVERAGEIF(" + a + "," + criterion() + "," + b + ")";
          break;
        case 3:
          inputs[{c + 5, r}] =
              "=COUNTIFS(" + a + "," + criterion() + "," + b + "," + criterion() + ")";
          break;
        case 4:
          inputs[{c + 5, r}] = "=SUMIFS(" + e + "," + a + "," + criterion() + "," + b + "," +
                               criterion() + "," + "$C$1:$C$" + rows + "," + criterion() + ")";
          break;
        default:
          inputs[{c + 5, r}] = "=AVERAGEIFS(" + b + "," + a + "," + criterion() + ")";
          break;
      }
    }
    return inputs;
  }

  // A column where each cell reads the one below, deeper than cells nest natively, with
  // formulas on the side that read into it (and close cycles through it).
  SheetInputs deep_chain(std::uint32_t length) {
    SheetInputs inputs = sheet();
    const std::uint32_t c = cols_ + 6;
    for (std::uint32_t r = 0; r < length; ++r) {
      inputs[{c, r}] =
          r + 1 == length ? number() : "=" + cell(c, r + 1) + "+" + std::to_string(pick(3));
    }
    for (std::uint32_t i = 0; i < 6; ++i) {
      const std::uint32_t r = pick(length);
      inputs[{c + 1, r}] = "=IFERROR(" + cell(c, pick(length)) + ",-1)";
      inputs[{pick(cols_), pick(rows_)}] = "=" + cell(c, pick(length)) + "*2";
    }
    inputs[{c, length / 2}] = "=" + cell(c + 1, pick(length)) + "+" + cell(c, length / 2 + 1);
    return inputs;
  }

  // One random input for a cell: a number, a text or a formula, as the sheets hold them.
  std::string input() {
    const int kind = static_cast<int>(pick(10));
    return kind < 4 ? number() : kind < 6 ? text() : "=" + formula(2);
  }

  // A cell of the sheet's first columns, written as a reference.
  std::string reference() { return cell(pick(cols_ + 5), pick(rows_)); }

  std::uint32_t pick(std::uint32_t n) { return static_cast<std::uint32_t>(random_() % n); }

 private:
  std::string number() {
    static const char* const kNumbers[] = {"0",   "1",   "2",  "-3",  "0.1", "0.2",  "1e3", "50%",
                                           " 7 ", "2.5", "-0", "100", "3",   "1e16", "0.3", "12"};
    return kNumbers[pick(std::size(kNumbers))];
  }
  std::string text() {
    static const char* const kTexts[] = {"apple", "Apple", "pear", "TRUE", "false",
                                         "#N/A",  "x",     "12 ",  " b",   "ab"};
    return kTexts[pick(std::size(kTexts))];
  }

  std::string cell(std::uint32_t c, std::uint32_t r) {
    std::string a = format_cell_address(c, r);
    // Any mix of "$" marks: they change nothing for this cell but the shape of its formula.
    switch (pick(4)) {
      case 1:
        return "$" + a;
      case 2: {
        const std::size_t digits = a.find_first_of("0123456789");
        return a.substr(0, digits) + "$" + a.substr(digits);
      }
      default:
        return a;
    }
  }

  // Criteria of every kind: equality with numbers, texts, empties and errors, comparisons,
  // tests that never match, error values (which end a COUNTIFS) and references.
  std::string criterion() {
    static const char* const kCriteria[] = {
        "\"=\"",      "\"\"",      "\"<>\"",   "\">1\"",  "\"<=0.2\"", "\"<>apple\"",
        "\"=Apple\"", "\"apple\"", "\"#N/A\"", "\"<x\"",  "\" 7 \"",   "\"TRUE\"",
        "\"=0\"",     "\"<>3\"",   "2",        "0",       "TRUE",      "1/0",
        "\">=\"&B2",  "\"12 \"",   "\"<1e3\"", "\"=-0\"", "\"nan\"",   "\"<>\"&A3"};
    if (pick(4) == 0) return cell(pick(cols_), pick(rows_));
    return kCriteria[pick(std::size(kCriteria))];
  }

  std::string lookup_key() {
    static const char* const kKeys[] = {"7",     "-1",      "40",        "1e300", "\"nan\"", "0",
                                        "-0",    "\"5\"",   "\"apple\"", "TRUE",  "\"\"",    "71",
                                        "\"Z\"", "\"12 \"", "1/0",       "2.5"};
    return kKeys[pick(std::size(kKeys))];
  }

  std::string range() {
    std::uint32_t c0 = pick(cols_), c1 = pick(cols_), r0 = pick(rows_), r1 = pick(rows_);
    if (pick(3) == 0) c1 = c0;  // a column
    return cell(c0, r0) + ":" + cell(c1, r1);
  }

  std::string operand() {
    switch (pick(6)) {
      case 0:
        return number();
      case 1:
        return "\"" + text() + "\"";
      default:
        return cell(pick(cols_ + 5), pick(rows_));
    }
  }

  std::string formula(int depth) {
    if (depth == 0) return operand();
    const std::string x = formula(depth - 1);
    const std::string y = formula(depth - 1);
    static const char* const kOps[] = {"+", "-", "*", "/", "&", "=", "<", ">="};
    switch (pick(18)) {
      case 0:
      case 1:
        return x + kOps[pick(std::size(kOps))] + y;
      case 2:
        return "-" + x;
      case 3:
        return "SUM(" + range() + ")";
      case 4:
        return "SUM(" + range() + "," + x + ")";
      case 5:
        return std::string(pick(2) ? "COUNT(" : "COUNTBLANK(") + range() + ")";
      case 6:
        return std::string(pick(2) ? "AND(" : "OR(") + range() + ")";
      case 7:
        return "IF(" + x + "," + y + "," + formula(depth - 1) + ")";
      case 8:
        return "IFERROR(" + x + "," + y + ")";
      case 9:
        return "MATCH(" + x + "," + range() + "," + std::to_string(static_cast<int>(pick(3)) - 1) +
               ")";
      case 10:
        return "VLOOKUP(" + x + "," + range() + "," + std::to_string(1 + pick(2)) +
               (pick(2) ? ",FALSE)" : ")");
      case 11:
        return "INDEX(" + range() + "," + std::to_string(pick(4)) + ")";
      case 12:
        return "COUNTIF(" + range() + "," + x + ")";
      case 13:
        return "SUMIF(" + range() + "," + x + "," + range() + ")";
      case 14:
        return "ABS(" + x + ")";
      case 15:
        switch (pick(4)) {
          case 0:
            return "COUNTIFS(" + range() + "," + criterion() + "," + range() + "," + x + ")";
          case 1:
            return "SUMIFS(" + range() + "," + range() + "," + criterion() + "," + range() + "," +
                   criterion() + ")";
          case 2:
            return "AVERAGEIF(" + range() + "," + x + ")";
          default:
            return "COUNTA(" + range() + ")";
        }
      case 16:
        return "(" + x + ")";
      default:
        return x;
    }
  }

  std::mt19937 random_;
  std::uint32_t cols_, rows_;
};

}  // namespace quillo::testing
