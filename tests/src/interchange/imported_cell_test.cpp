#include "interchange/import/imported_cell.h"

#include <gtest/gtest.h>

#include <limits>

#include "interchange/dialect/formula_dialect.h"
#include "interchange/xlsx/xlsx_shared_formula.h"
#include "interchange/xlsx/xlsx_shared_strings.h"
#include "interchange/xlsx/xlsx_styles.h"

namespace quillo {
namespace {

TEST(ImportedCellFromData, ConvertsEachValueKind) {
  const struct {
    SheetValue value;
    const char* text;
    std::uint8_t kind;
    bool text_value = false;
  } cases[] = {
      {std::int64_t{-12}, "-12", 0},
      {1234567.891, "1234567.891", 0},
      // Every bit of a number comes in, not its ten-decimal display.
      {3.14159265358979, "3.14159265358979", 0},
      {1e-20, "1e-20", 0},
      {0.1 + 0.2, "0.30000000000000004", 0},
      {std::string("abc"), "abc", 7, true},
      {std::string("0123"), "0123", 7, true},
      {std::string("=1+1"), "=1+1", 7, true},
      {true, "TRUE", 6},
      {false, "FALSE", 6},
      {SheetDateTime{45306.5}, "45306.5", 4},
      // ISO dates and durations arrive as serials with the format typing them would give.
      {SheetDateTimeIso{"2024-01-15T00:00:00"}, "45306", 4},
      {SheetDateTimeIso{"2024-02-29"}, "45351", 4},
      {SheetDateTimeIso{"1900-01-01T12:00:00"}, "2.5", 4},
      {SheetDurationIso{"PT13H45M00S"}, "0.5729166666666666", 5},
      {SheetDurationIso{"-P1DT6H"}, "-1.25", 5},
      {SheetDateTimeIso{"2024-13-01"}, "2024-13-01", 7, true},
      {SheetDurationIso{"P1Y"}, "P1Y", 7, true},
      {SheetErrorKind::Div0, "#Div0", 7},
      {SheetErrorKind::GettingData, "#GettingData", 7},
  };
  for (const auto& c : cases) {
    const auto cell = imported_cell_from_data(c.value);
    ASSERT_TRUE(cell) << c.text;
    EXPECT_EQ(*cell, (GridCell{c.text, std::nullopt, c.kind, 0, c.text_value}));
  }
  EXPECT_FALSE(imported_cell_from_data(SheetValue()));
}

TEST(ImportedCellFromData, KeepsTheFilesFormatWhereItApplies) {
  const struct {
    SheetValue value;
    std::uint8_t file_kind, file_parameter;
    std::uint8_t kind, parameter;
  } cases[] = {
      {0.25, 3, 0, 3, 0},                            // a Percent cell keeps Percent
      {1234.5, 2, 1, 2, 1},                          // Currency keeps its code
      {SheetDateTime{0.5}, 5, 1, 5, 1},              // a time stays a time
      {SheetDurationIso{"PT1H"}, 0, 0, 5, 0},        // a duration with no format of ours is a time
      {SheetDateTimeIso{"2024-01-15"}, 3, 0, 4, 0},  // a date is no percentage
      {std::string("x"), 3, 0, 7, 0},
  };
  for (const auto& c : cases) {
    const auto cell = imported_cell_from_data(c.value, c.file_kind, c.file_parameter);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->kind, c.kind) << cell->text;
    EXPECT_EQ(cell->parameter, c.parameter) << cell->text;
  }
}

TEST(StripFormulaNamespace, GivesTheProgramsFormulaText) {
  const struct {
    const char* file;
    const char* program;
  } cases[] = {
      {"of:=SUM([.A1:.B2])", "=SUM(A1:B2)"},
      {"  oooc:=[Sheet2.A1]+1 ", "=A1+1"},
      {"msoxl:=A1", "=A1"},
      {"SUM(A1:B2)", "=SUM(A1:B2)"},
      {"of:of:=1", "=of:=1"},  // one prefix at most
      {"of:=IF([.A1];\"[x;y]\";[$'My Sheet'.$B$3])", "=IF(A1,\"[x;y]\",$B$3)"},
      {"of:=COM.MICROSOFT.CONCAT([.$A$1:.B$2];\"a\"\";b\")", "=CONCAT($A$1:B$2,\"a\"\";b\")"},
      {"_xlfn.IFS(A1>0,1,TRUE,0)+_xlws.SUM(1)", "=IFS(A1>0,1,TRUE,0)+SUM(1)"},
      {"of:=AND(TRUE();false();\"TRUE()\";TRUEX())", "=AND(TRUE,false,\"TRUE()\",TRUEX())"},
      {"of:=1E5+[.A1]", "=1E5+A1"},
      {"of:=2e3*[.E5]-1.5E-2", "=2e3*E5-1.5E-2"},
      {"1E5+A1", "=1E5+A1"},
      {"of:=[.A1", "=A1"},
      {"of:=\"open", "=\"open"},
      {"", "="},
  };
  for (const auto& c : cases) EXPECT_EQ(strip_formula_namespace(c.file), c.program) << c.file;
}

TEST(FormulaFromFile, ReferencesToOtherSheetsAreFound) {
  const struct {
    const char* file;
    bool other;
  } cases[] = {
      {"of:=[$Other.A1]", true},
      {"of:=SUM([.A1:.B2])+[$Loan.C3]", false},  // its own sheet, named
      {"of:=[.A1:$Other.B2]", true},
      {"of:=[$'Loan Data'.F22]", true},
      {"of:=['file:///x.ods'#$Sheet1.A1]", true},
      {"of:=\"[$Other.A1]\"&[.A1]", false},  // inside a string
      {"of:=[.A1:.B2]![.B1:.C3]", false},    // the intersection operator
      {"'Loan Data'!$F$22*2", true},
      {"Other!A1", true},
      {"'it''s'!A1", true},
      {"loan!A1+1", false},
      {"SUM(#REF!)+#DIV/0!", false},
      {"IF(A1=\"x!y\",1,2)", false},
      {"SUM(A1:B2)", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formula_refers_to_other_sheet(c.file, "Loan"), c.other) << c.file;
  }
}

// A formula the engine cannot hold (another sheet, a function or syntax it lacks) would read
// this sheet instead or show an error: the file's cached value is kept with the cell's format,
// and counted; without a cached value its text is kept as a text, and counted apart.
TEST(ImportedGrid, FormulasTheEngineCannotHoldBecomeTheirValues) {
  const struct {
    SheetValue cached;
    const char* formula;
    GridCell expected;
    bool kept;  // counted as kept as its value, or (without a cached value) as text
  } cases[] = {
      {12.5, "of:=[$Data.A1]*2", {"12.5", std::nullopt, 2, 1}, true},
      {std::string("00123"), "of:=[$Data.B1]", {"00123", std::nullopt, 7, 0, true}, true},
      {3.0, "of:=[.A1]+1", {"3", "=A1+1", 2, 1}, false},
      {SheetValue(), "'Data'!A1", {"='Data'!A1", std::nullopt, 7, 0, true}, true},
      {SheetValue(), "of:=[$Data.A1]+1", {"=[$Data.A1]+1", std::nullopt, 7, 0, true}, true},
      // Functions the engine does not have, names, whole columns, arrays, intersections.
      {41.0, "DATEDIF(A1,B1,\"y\")", {"41", std::nullopt, 2, 1}, true},
      {-536.82, "PMT(0.05/12,360,100000)", {"-536.82", std::nullopt, 2, 1}, true},
      {0.25, "_xlfn.NOSUCH(1)", {"0.25", std::nullopt, 2, 1}, true},
      {10.0, "SUM(A:A)", {"10", std::nullopt, 2, 1}, true},
      {7.0, "Rate*2", {"7", std::nullopt, 2, 1}, true},
      {6.0, "SUM({1,2,3})", {"6", std::nullopt, 2, 1}, true},
      {4.0, "@A1:A4", {"4", std::nullopt, 2, 1}, true},
      {5.0, "1+", {"5", std::nullopt, 2, 1}, true},
      {true, "of:=[.A1]>0", {"TRUE", "=A1>0", 2, 1}, false},
      // A range where the engine reads one value: it shows #VALUE! here, and elsewhere the
      // value of the cell in the formula's row or column.
      {20.0, "A1:A3*2", {"20", std::nullopt, 2, 1}, true},
      {7.0, "LOAN!A1:A1*1", {"7", std::nullopt, 2, 1}, true},
      {20.0, "of:=[.A1:.A3]*2", {"20", std::nullopt, 2, 1}, true},
      {2.0, "of:=[.A1:.A3]", {"2", std::nullopt, 2, 1}, true},
      {-2.0, "-A1:A3", {"-2", std::nullopt, 2, 1}, true},
      {std::string("2x"), "A1:A3&\"x\"", {"2x", std::nullopt, 7, 0, true}, true},
      {1.0, "ABS(A1:A3)", {"1", std::nullopt, 2, 1}, true},
      {4.0, "VLOOKUP(A1:A3,A1:B3,2,FALSE)", {"4", std::nullopt, 2, 1}, true},
      {12.0, "SUM(A1:A3*2)", {"12", std::nullopt, 2, 1}, true},
      // Ranges that functions read as ranges.
      {12.0, "SUM(A1:A3)*2", {"12", "=SUM(A1:A3)*2", 2, 1}, false},
      {4.0, "of:=VLOOKUP(2;[.A1:.B3];2;0)", {"4", "=VLOOKUP(2,A1:B3,2,0)", 2, 1}, false},
      {5.0, "SUMIFS(A1:A3,B1:B3,2)", {"5", "=SUMIFS(A1:A3,B1:B3,2)", 2, 1}, false},
      {SheetErrorKind::Value, "A1:A3*2", {"#Value", "=A1:A3*2", 2, 1}, false},
      // An error stays an error: the formula shows one here too.
      {SheetErrorKind::Num, "PMT(0,0,0)", {"#Num", "=PMT(0,0,0)", 2, 1}, false},
      {std::string("#NAME?"), "of:=NOSUCH(1)", {"#NAME?", "=NOSUCH(1)", 2, 1, true}, false},
      {SheetValue(), "SUMPRODUCT(A1:A2,B1:B2)",
       {"=SUMPRODUCT(A1:A2,B1:B2)", std::nullopt, 7, 0, true}, true},
      {SheetValue(), "SUM(A1:A2)", {"", "=SUM(A1:A2)", 2, 1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    SheetRecord record{"Loan", {}};
    record.cells.push_back({0, 0, c.cached, c.formula, 2, 1});
    const ImportedGrid grid = imported_grid_from_record(std::move(record));
    ASSERT_EQ(grid.cell_count(), 1u);
    EXPECT_EQ(*grid.at(0, 0), c.expected);
    const bool has_value = !std::holds_alternative<std::monostate>(c.cached);
    EXPECT_EQ(grid.formulas_kept_as_values, c.kept && has_value ? 1u : 0u);
    EXPECT_EQ(grid.formulas_kept_as_text, c.kept && !has_value ? 1u : 0u);
  }
}

// Files built by clicking qualify references with their own sheet's name; such a reference is
// the plain one.
TEST(ImportedGrid, ReferencesQualifiedWithTheirOwnSheetAreTheSheetsOwn) {
  const struct {
    const char* file;
    const char* program;
  } cases[] = {
      {"Data!A1*2", "=A1*2"},
      {"SUM(data!A1:B2)+'Data'!$C$3", "=SUM(A1:B2)+$C$3"},
      {"SUM(Data!A1:Data!A3)", "=SUM(A1:A3)"},
      {"IF(A1=\"Data!A1\",1,2)", "=IF(A1=\"Data!A1\",1,2)"},
  };
  for (const auto& c : cases) {
    SheetRecord record{"Data", {}};
    record.cells.push_back({0, 0, 20.0, c.file, 0, 0});
    const ImportedGrid grid = imported_grid_from_record(std::move(record));
    EXPECT_EQ(grid.at(0, 0)->formula, std::optional<std::string>(c.program)) << c.file;
    EXPECT_EQ(grid.formulas_kept_as_values, 0u) << c.file;
  }
  SheetRecord record{"My Data", {}};
  record.cells.push_back({0, 0, 20.0, "'My Data'!A1*2", 0, 0});
  EXPECT_EQ(imported_grid_from_record(std::move(record)).at(0, 0)->formula, "=A1*2");
}

TEST(ShiftSharedFormula, MovesRelativeReferencesOnly) {
  const struct {
    const char* formula;
    std::int64_t dc, dr;
    const char* shifted;
  } cases[] = {
      {"A1+$B$2+C$3+$D4", 1, 2, "B3+$B$2+D$3+$D6"},
      {"SUM(A1:B2)*LOG10(100)", 0, 1, "SUM(A2:B3)*LOG10(100)"},
      {"\"A1\"&A1&'Sheet 1'!A1&Sheet1!B1", 0, 1, "\"A1\"&A2&'Sheet 1'!A2&Sheet1!B2"},
      {"Table1[Col1]+1E5+_xlfn.CONCAT(Z9)", 1, 1, "Table1[Col1]+1E5+_xlfn.CONCAT(AA10)"},
      {"A1", -5, -5, "A1"},
      {"XFE1+ABCD1", 1, 1, "XFE1+ABCD1"},  // not cells of the grid
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shift_shared_formula(c.formula, c.dc, c.dr), c.shifted) << c.formula;
  }
}

TEST(XlsxNumberFormats, TellDatesAndTimesFromNumbers) {
  const struct {
    const char* code;
    XlsxNumberClass expected;
  } cases[] = {
      {"yyyy-mm-dd", XlsxNumberClass::Date},   {"d/m/yy h:mm", XlsxNumberClass::Date},
      {"mmm", XlsxNumberClass::Date},          {"h:mm:ss", XlsxNumberClass::Time},
      {"[h]:mm", XlsxNumberClass::Time},       {"mm:ss", XlsxNumberClass::Time},
      {"0.00", XlsxNumberClass::Number},       {"General", XlsxNumberClass::Number},
      {"\"days\" 0", XlsxNumberClass::Number}, {"[Red]#,##0;\\d0", XlsxNumberClass::Number},
      {"[$-409]0.0", XlsxNumberClass::Number},
  };
  for (const auto& c : cases) EXPECT_EQ(classify_number_format(c.code), c.expected) << c.code;
  EXPECT_EQ(builtin_number_class(14), XlsxNumberClass::Date);
  EXPECT_EQ(builtin_number_class(20), XlsxNumberClass::Time);
  EXPECT_EQ(builtin_number_class(10), XlsxNumberClass::Number);
}

TEST(XlsxEscapes, DecodeCodeUnitsAndPairs) {
  EXPECT_EQ(decode_xlsx_escapes("a_x000D_b"), "a\rb");
  EXPECT_EQ(decode_xlsx_escapes("_x005F_x0041_"), "_x0041_");
  EXPECT_EQ(decode_xlsx_escapes("_xD83D__xDE00_"), "\U0001F600");
  EXPECT_EQ(decode_xlsx_escapes("_xD83D_"), "\uFFFD");
  EXPECT_EQ(decode_xlsx_escapes("_x12G4_ _x12"), "_x12G4_ _x12");
}

}  // namespace
}  // namespace quillo
