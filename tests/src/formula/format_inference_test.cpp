/*
 * Tests inference of the number format a formula's result takes from the formats stored on the
 * cells it reads. Most cases run a formula text against one small sheet of currency, date, percent
 * and plain-number cells, and compare the inferred format's key, or "none" when nothing is
 * inferred. Other tests call the cheap text pre-check, the range visitor and the operator
 * combination table directly, and check that very deep formulas are still handled.
 */
#include "formula/format_inference.h"

#include <gtest/gtest.h>

#include <string>

#include "model/cell_address.h"

namespace quillo {
namespace {

const NumberFormat kUsd = NumberFormat::of_currency(Currency::USD);
const NumberFormat kEur = NumberFormat::of_currency(Currency::EUR);
const NumberFormat kUsDate = NumberFormat::of_date(DateStyle::US);
const NumberFormat kPercent = NumberFormat::of(FormatKind::Percent);

FormatMap sheet_formats() {
  FormatMap formats;
  // The reference is dereferenced without a check, so only valid A1 texts may be passed.
  const auto put = [&](const char* a1, NumberFormat f) { formats[*parse_cell_reference(a1)] = f; };
  put("A1", kUsd);
  put("A2", kUsd);
  put("B1", kEur);
  put("C1", kUsDate);
  put("C2", kUsDate);
  put("D2", kPercent);
  put("E1", NumberFormat::of(FormatKind::Number));
  return formats;
}

// The map and lookup are rebuilt on every call, so no case can see state left by another.
std::string infer(const char* formula) {
  const FormatMap formats = sheet_formats();
  const FormatLookup lookup(formats);
  const auto format = infer_formula_result_format(formula, lookup);
  return format ? number_format_key(*format) : "none";
}

// Under + and − a shared format survives and an unformatted operand is neutral. A format times a
// plain number keeps it, while two formatted operands of * or / give none. A date plus days stays
// a date, but date minus date does not. Concatenation and comparisons never carry a format.
TEST(FormatInference, OperatorsAndFunctions) {
  const struct {
    const char* formula;
    const char* expected;
  } cases[] = {
      {"A1+A2", "currency:USD"},
      {"SUM(A1:A2)", "currency:USD"},
      {"A1*2", "currency:USD"},
      {"ROUND(A1,2)", "currency:USD"},
      {"-A1", "currency:USD"},
      {"A1/A2", "none"},  // equal formats divide to a plain number
      {"A1*A2", "none"},  // equal formats still conflict under *
      {"A1^A2", "none"},
      {"A1&\"x\"", "none"},
      {"A1>A2", "none"},
      {"A1+B1", "none"},  // conflict
      {"SUM(A1,B1)", "none"},
      {"C2-C1", "none"},  // date minus date is a day count
      {"C1+7", "date:US"},
      {"C1+C2", "date:US"},
      {"TODAY()", "date:ISO"},
      {"NOW()", "date:ISO"},
      {"DATE(2024,1,1)", "date:ISO"},
      {"TIME(9,0,0)", "time:H24"},
      {"D2%", "percent"},
      {"5%", "none"},
      {"SUM(", "none"},
      {"SUM(D1:D3)", "percent"},  // unformatted cells are neutral
      {"SUM(D3:D1)", "percent"},  // corners in either order
      {"E1+A1", "currency:USD"},  // Number infers nothing
      {"SUM(A1:XFD1048576)", "none"},
      {"MAX(A1:A1048576,5)", "currency:USD"},
      {"IF(A1>0,A1,0)", "none"},
      {"ABS(SUM(A1:A2))", "currency:USD"},  // one level of look-through per call
      {"SUM()", "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(infer(c.formula), c.expected) << c.formula;
}

TEST(FormatInference, LooksThroughOneLevelOnly) {
  // B5 holds a formula without a stored format: it contributes nothing.
  FormatMap formats;
  formats[{0, 0}] = kUsd;
  const FormatLookup lookup(formats);
  EXPECT_FALSE(infer_formula_result_format("B5*2", lookup).has_value());
}

// The text check works on the formula as written and ignores case: date, Today and now all count,
// and so does a name inside a string literal. Where it answers false, inference must also give
// nothing, because the only stored format is Number.
TEST(FormatInference, OnlyDateAndTimeFunctionsGiveAFormatWithoutStoredOnes) {
  // The sheet's stored formats give nothing to infer from; a formula skipped by the text check
  // must be one that parsing would leave without a format.
  FormatMap formats;
  formats[{0, 0}] = NumberFormat::of(FormatKind::Number);
  const FormatLookup lookup(formats);
  const struct {
    const char* formula;
    bool may_name;
  } cases[] = {
      {"A1*2", false},          {"SUM(A1:B9)+ROUND(A1,2)", false},
      {"date(2020,1,2)", true}, {"ROUND(Today(),0)", true},
      {"now()-A1", true},       {"TIME(1,2,3)", true},
      {"\"no date\"&A1", true}, {"MAX(A1,B1)/C1", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(may_name_format_function(c.formula), c.may_name) << c.formula;
    if (!c.may_name) {
      EXPECT_FALSE(infer_formula_result_format(c.formula, lookup)) << c.formula;
    }
  }
  // The lowercase call still yields a format, so parsing also accepts the function name in any
  // case.
  EXPECT_TRUE(infer_formula_result_format("date(2020,1,2)", lookup).has_value());
}

// 30000 nested negations and 8000 chained additions build trees deep enough to test the stack;
// both keep USD, because − and + pass the format on.
TEST(FormatInference, DeepFormulasDoNotExhaustTheStack) {
  std::string formula(30000, '-');
  formula += "A1";
  EXPECT_EQ(infer(formula.c_str()), "currency:USD");
  std::string sum = "A1";
  for (int i = 0; i < 8000; ++i) sum += "+A2";
  EXPECT_EQ(infer(sum.c_str()), "currency:USD");
}

TEST(FormatInference, RangeVisitsOnlyStoredFormatsInside) {
  FormatMap formats;
  formats[{5, 10}] = kUsd;
  formats[{5, 20}] = kEur;
  formats[{6, 0}] = kPercent;
  formats[{4, 15}] = kPercent;
  const FormatLookup lookup(formats);
  std::vector<std::string> seen;
  // Only {5, 10} lies in column 5 between rows 5 and 15. {5, 20} is below that span, and the other
  // two cells are in other columns.
  lookup.for_each_in(5, 5, 5, 15,
                     [&](const NumberFormat& f) { seen.push_back(number_format_key(f)); });
  EXPECT_EQ(seen, std::vector<std::string>{"currency:USD"});
  // This range spans the whole grid, so all four stored formats are collected.
  const auto all = collect_argument_formats(*make_expr(RangeExpr{0, 0, 16383, 1048575}), lookup);
  EXPECT_EQ(all.size(), 4u);
}

// none is neutral under Add, Sub and Div, and conflict absorbs any other operand. Concat and
// comparisons give none even when both operands share a format.
TEST(FormatInference, CombineTable) {
  const InferredFormat usd = inferred_format_of(kUsd);
  const InferredFormat none = InferredFormat::none();
  const InferredFormat conflict = InferredFormat::conflict();
  EXPECT_EQ(combine_operand_formats(BinaryOp::Add, none, usd), usd);
  EXPECT_EQ(combine_operand_formats(BinaryOp::Sub, usd, none), usd);
  EXPECT_EQ(combine_operand_formats(BinaryOp::Div, usd, none), usd);
  EXPECT_EQ(combine_operand_formats(BinaryOp::Div, none, none), none);
  EXPECT_EQ(combine_operand_formats(BinaryOp::Mul, usd, conflict), conflict);
  EXPECT_EQ(combine_operand_formats(BinaryOp::Concat, usd, usd), none);
  EXPECT_EQ(combine_operand_formats(BinaryOp::Ge, usd, usd), none);
}

}  // namespace
}  // namespace quillo
