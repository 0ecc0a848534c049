#include "formula/evaluable.h"

#include <gtest/gtest.h>

#include "formula/parser.h"
#include "formula/recalc.h"

namespace quillo {
namespace {

// Whether a range stands where the engine reads one value, against what the engine makes of the
// formula: "#VALUE!" exactly there (here with functions that pass the error on). A1:A3 hold 1, 2, 3 and B1:B3 hold 4, 5, 6, so every formula
// that reads its ranges as ranges has a value.
TEST(EvaluatesAsWritten, RangesOnlyWhereFunctionsReadRanges) {
  const struct {
    const char* formula;
    bool as_written;
  } cases[] = {
      {"=A1:A3", false},
      {"=A1:A3*2", false},
      {"=-A1:A3", false},
      {"=A1:A3&\"x\"", false},
      {"=A1:A3>1", false},
      {"=A1:A1+1", false},
      {"=ABS(A1:A3)", false},
      {"=IF(TRUE,A1:A3)", false},
      {"=CHOOSE(1,A1:A3)", false},
      {"=SUM(A1:A3*2)", false},
      {"=SUM(-A1:A3)", false},
      {"=INDEX(A1:A3,A1:A2)", false},
      {"=VLOOKUP(A1:A3,A1:B3,2,FALSE)", false},
      {"=ROUND(A1:A3,0)", false},
      {"=DATE(A1:A3,1,1)", false},
      {"=MOD(5,A1:A2)", false},
      // Every kind of argument that a function reads as a range.
      {"=SUM(A1:A3)*2", true},
      {"=SUM((A1:A3),B1:B3)+MAX(A1:B3)+COUNTBLANK(A1:A3)", true},
      {"=AND(A1:A3)", true},
      {"=CONCAT(A1:A3,B1:B3)&CONCATENATE(A1:A3)", true},
      {"=TEXTJOIN(\"-\",TRUE,A1:A3,B1:B3)", true},
      {"=INDEX(A1:B3,2,2)", true},
      {"=VLOOKUP(2,A1:B3,2,FALSE)+HLOOKUP(1,A1:B3,2,FALSE)+MATCH(3,A1:A3,0)", true},
      {"=SUMIF(A1:A3,\">1\",B1:B3)+COUNTIF(A1:A3,2)+AVERAGEIF(A1:A3,\">1\")", true},
      {"=COUNTIFS(A1:A3,\">1\",B1:B3,\"<6\")", true},
      {"=SUMIFS(B1:B3,A1:A3,\">1\",A1:A3,\"<3\")+AVERAGEIFS(B1:B3,A1:A3,2)", true},
      {"=A1+1", true},
  };
  SheetInputs inputs;
  for (std::uint32_t row = 0; row < 3; ++row) {
    inputs[{0, row}] = std::to_string(row + 1);
    inputs[{1, row}] = std::to_string(row + 4);
  }
  std::uint32_t row = 0;
  for (const auto& c : cases) inputs[{3, row++}] = c.formula;
  const SheetValues values = evaluate_sheet(inputs);
  row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    const auto parsed = parse_formula(std::string_view(c.formula).substr(1));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(evaluates_as_written(**parsed), c.as_written);
    const CellValue* value = values.find(3, row++);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value == CellValue::error(FormulaError::Value), !c.as_written);
  }
}

TEST(EvaluatesAsWritten, FunctionsTheEngineLacks) {
  for (const char* formula : {"NOSUCH(1)", "SUM(1,NOSUCH(A1:A3))"}) {
    EXPECT_FALSE(evaluates_as_written(**parse_formula(formula))) << formula;
  }
}

}  // namespace
}  // namespace quillo
