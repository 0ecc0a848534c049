// What a formula reads and whether it reads the clock, taken from its parsed tree and checked
// against evaluation: a change to a cell the formula reads reaches it, a cell it does not read
// can read it back without a cycle, and a clock reader follows the clock on every update.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "formula/dependency_index.h"
#include "formula/incremental_recalc.h"
#include "formula/parser.h"
#include "model/cell_address.h"
#include "model/stopped_clock.h"

namespace quillo {
namespace {

constexpr CellCoord kFormulaCell{5, 9};  // F10: relative references resolve against it

CellCoord at(std::string_view address) {
  return *parse_cell_reference(address);
}

// Stops the clock for the test and lets it run again afterwards.
class ClockForTest {
 public:
  ClockForTest() { set(45000.25); }
  ~ClockForTest() { set_clock_for_testing(std::nullopt); }
  void set(double serial) { set_clock_for_testing(serial); }
};

struct Case {
  const char* formula;
  // The ranges read, as "A1" or "A1:B2" with normalised corners.
  std::vector<const char*> reads;
  bool is_volatile;
};

// Every case, placed at F10 over a sheet with numbers in A1:C3 and the cell NOW2.
const std::vector<Case>& cases() {
  static const std::vector<Case> kCases = {
      {"=A1+B2*2", {"A1", "B2"}, false},
      {"=a1+$B$2+A$1", {"A1", "B2"}, false},
      {"=\"A1\"&B2", {"B2"}, false},
      {"=SUM(C3:A1)+SUM(A1 : C3)", {"A1:C3"}, false},
      {"=IF(A1>0,B1,C1)", {"A1", "B1", "C1"}, false},
      {"=NOW2+A1", {"NOW2", "A1"}, false},  // a cell of column NOW, not the function
      {"=TODAY", {}, false},                // a name that is no reference: "#NAME?"
      {"=\"NOW()\"&C3", {"C3"}, false},
      {"=NOW()", {}, true},
      {"=IF(A1>0,today(),B2)", {"A1", "B2"}, true},
      {"=now ()+C3", {"C3"}, true},
      {"=A1.B2()+C3", {"C3"}, false},  // no such function: "#NAME?", once C3 is read
      {"=B1_()", {}, false},
      // Formulas that do not parse evaluate to their error without reading anything.
      {"=Sheet2!A1", {}, false},
      {"=A1:Sheet2!B2", {}, false},
      {"=B2+NOW(", {}, false},
      {"=NOW()+", {}, false},
      {"=profit+A1", {}, false},
      {"=A1:B0", {}, false},
      {"=SUM(A1,,B1)", {}, false},
  };
  return kCases;
}

SheetInputs sheet_with(const char* formula) {
  SheetInputs inputs;
  for (std::uint32_t col = 0; col < 3; ++col) {
    for (std::uint32_t row = 0; row < 3; ++row)
      inputs[{col, row}] = std::to_string(col * 3 + row + 1);
  }
  inputs[at("NOW2")] = "40";
  inputs[kFormulaCell] = formula;
  return inputs;
}

using Ranges = std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>>;

Ranges expected_ranges(const Case& c) {
  Ranges out;
  for (const std::string_view text : c.reads) {
    const std::size_t colon = text.find(':');
    const CellCoord a = at(text.substr(0, colon));
    const CellCoord b = colon == std::string_view::npos ? a : at(text.substr(colon + 1));
    out.insert({a.col, a.row, b.col, b.row});
  }
  return out;
}

bool reads_cell(const Case& c, CellCoord cell) {
  for (const auto& [c0, r0, c1, r1] : expected_ranges(c)) {
    if (cell.col >= c0 && cell.col <= c1 && cell.row >= r0 && cell.row <= r1) return true;
  }
  return false;
}

// Applies one edit to the engine and checks every value against a full recalculation.
struct Sheet {
  explicit Sheet(SheetInputs cells)
      : inputs(std::move(cells)), values(evaluate_sheet(inputs)), engine(inputs, values) {}

  std::vector<CellCoord> write(CellCoord cell, std::string raw) {
    inputs[cell] = std::move(raw);
    const std::vector<CellCoord> written{cell};
    std::vector<CellCoord> reported = engine.update(inputs, written, values);
    const SheetValues full = evaluate_sheet(inputs);
    EXPECT_EQ(values.size(), full.size());
    for (std::size_t i = 0; i < full.size() && i < values.size(); ++i) {
      EXPECT_EQ(values.value_at(i), full.value_at(i))
          << format_cell_address(full.key_at(i).col, full.key_at(i).row);
    }
    return reported;
  }
  const CellValue& formula_value() const {
    return *values.find(kFormulaCell.col, kFormulaCell.row);
  }

  SheetInputs inputs;
  SheetValues values;
  IncrementalRecalc engine;
};

TEST(Precedents, TheParsedFormulaNamesWhatItReads) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.formula);
    const auto tree = parse_formula_at(std::string_view(c.formula).substr(1), kFormulaCell);
    Ranges found;
    bool is_volatile = false;
    if (tree) {
      const FormulaPrecedents precedents = formula_precedents(**tree, kFormulaCell);
      for (const CellRange& r : precedents.ranges) found.insert({r.c0, r.r0, r.c1, r.r1});
      is_volatile = precedents.is_volatile;
    }
    EXPECT_EQ(found, expected_ranges(c));
    EXPECT_EQ(is_volatile, c.is_volatile);
  }
}

// A new number in a cell the formula reads reaches it, with the value of a full recalculation,
// and the engine reports it; a formula reading the formula cell back, written into a cell it reads,
// closes a cycle and takes the full walk, and written anywhere else stays incremental.
TEST(Precedents, EditsReachTheFormulaThroughWhatItReads) {
  const ClockForTest clock;
  const std::vector<CellCoord> probes = {at("A1"), at("B1"),   at("B2"),
                                         at("C3"), at("NOW2"), at("SHEET2")};
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.formula);
    for (const CellCoord probe : probes) {
      SCOPED_TRACE(format_cell_address(probe.col, probe.row));
      const bool read = reads_cell(c, probe);
      {
        Sheet sheet(sheet_with(c.formula));
        const std::vector<CellCoord> reported = sheet.write(probe, "1000");
        const bool reaches =
            std::find(reported.begin(), reported.end(), kFormulaCell) != reported.end();
        EXPECT_TRUE(!read || reaches);
      }
      {
        Sheet sheet(sheet_with(c.formula));
        sheet.write(probe, "=F10+1");
        EXPECT_EQ(sheet.engine.last_update_was_full(), read);
      }
    }
  }
}

TEST(Precedents, ClockReadersFollowTheClockOnEveryUpdate) {
  ClockForTest clock;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.formula);
    Sheet sheet(sheet_with(c.formula));
    EXPECT_EQ(sheet.engine.reads_clock(), c.is_volatile);
    const CellValue before = sheet.formula_value();
    clock.set(45003.75);
    sheet.write(at("Z100"), "7");  // a cell nothing reads
    if (c.is_volatile) {
      EXPECT_NE(sheet.formula_value(), before);
    }
    clock.set(45000.25);
  }
}

}  // namespace
}  // namespace quillo
