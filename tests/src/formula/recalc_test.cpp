// Recalculation at sizes that would overflow a recursive evaluator or materialise whole-grid
// ranges: these must finish, under the sanitizers, with the values of the plain definition.

#include <gtest/gtest.h>

#include <pthread.h>

#include <string>
#include <vector>

#include "formula/recalc.h"

namespace quillo {
namespace {

std::string a1(std::uint32_t row) {
  return "A" + std::to_string(row + 1);
}

double number_at(const SheetValues& values, std::uint32_t col, std::uint32_t row) {
  const CellValue* v = values.find(col, row);
  EXPECT_TRUE(v && v->is_number());
  return v && v->is_number() ? v->as_number() : -1;
}

TEST(Recalc, LongChainReferringUpwards) {
  constexpr std::uint32_t kRows = 1000000;
  SheetInputs inputs;
  inputs[{0, 0}] = "1";
  for (std::uint32_t r = 1; r < kRows; ++r) inputs[{0, r}] = "=" + a1(r - 1) + "+1";
  const SheetValues values = evaluate_sheet(inputs);
  EXPECT_EQ(values.size(), kRows);
  EXPECT_EQ(number_at(values, 0, kRows - 1), kRows);
}

TEST(Recalc, LongChainReferringDownwards) {
  // Row order meets the deepest dependency last, so the evaluation nests all the way down.
  constexpr std::uint32_t kRows = 300000;
  SheetInputs inputs;
  inputs[{0, kRows - 1}] = "1";
  for (std::uint32_t r = 0; r + 1 < kRows; ++r) inputs[{0, r}] = "=" + a1(r + 1) + "+1";
  const SheetValues values = evaluate_sheet(inputs);
  EXPECT_EQ(number_at(values, 0, 0), kRows);
  EXPECT_EQ(number_at(values, 0, 1000), kRows - 1000);
}

TEST(Recalc, LongCycleClosesOnce) {
  constexpr std::uint32_t kRows = 100000;
  SheetInputs inputs;
  for (std::uint32_t r = 0; r < kRows; ++r) inputs[{0, r}] = "=" + a1((r + 1) % kRows);
  // One cell outside the loop catches it.
  inputs[{1, 0}] = "=IFERROR(A1,7)";
  const SheetValues values = evaluate_sheet(inputs);
  for (std::uint32_t r : {0u, 1u, kRows / 2, kRows - 1}) {
    const CellValue* v = values.find(0, r);
    ASSERT_TRUE(v);
    EXPECT_EQ(*v, CellValue::error(FormulaError::Cycle)) << r;
  }
  EXPECT_EQ(number_at(values, 1, 0), 7);
}

TEST(Recalc, DeferredCellsKeepTheCycleSemantics) {
  // A deep chain ending in a cell that reads the chain's start: the start closes the cycle
  // exactly as a recursive evaluation would have it, and IFERROR turns it into a number.
  constexpr std::uint32_t kRows = 5000;
  SheetInputs inputs;
  inputs[{0, 0}] = "=IFERROR(A2,0)+1";
  for (std::uint32_t r = 1; r + 1 < kRows; ++r) inputs[{0, r}] = "=" + a1(r + 1) + "+1";
  inputs[{0, kRows - 1}] = "=A1";
  const SheetValues values = evaluate_sheet(inputs);
  EXPECT_EQ(number_at(values, 0, 0), 1);
  EXPECT_EQ(*values.find(0, kRows - 1), CellValue::error(FormulaError::Cycle));
  EXPECT_EQ(*values.find(0, 1), CellValue::error(FormulaError::Cycle));
}

TEST(Recalc, DeepChainsCloseTheirCyclesAsRecursionWould) {
  // Row order meets A1 first and the chain below it nests all the way down to its end cell,
  // which reads A1 never, first, or after a constant.
  constexpr std::uint32_t kRows = 3000;
  struct Case {
    const char* end;
    bool cycle;
  };
  for (const Case& c : {Case{"=IF(TRUE,5,A1)", false}, Case{"=A1+0", true}, Case{"=5+A1", true},
                        Case{"=-A1", true}}) {
    SheetInputs inputs;
    for (std::uint32_t r = 0; r + 1 < kRows; ++r) inputs[{0, r}] = "=" + a1(r + 1) + "+1";
    inputs[{0, kRows - 1}] = c.end;
    const SheetValues values = evaluate_sheet(inputs);
    for (const std::uint32_t r : {0u, 1u, kRows / 2, kRows - 1}) {
      const CellValue* v = values.find(0, r);
      ASSERT_TRUE(v) << c.end;
      if (c.cycle) {
        EXPECT_EQ(*v, CellValue::error(FormulaError::Cycle)) << c.end << " row " << r;
      } else {
        EXPECT_EQ(number_at(values, 0, r), 5.0 + (kRows - 1 - r)) << c.end << " row " << r;
      }
    }
  }
}

// Whether a formula reads itself is told by the references alone, whatever the evaluation
// reads: a cycle that a condition never closes still counts, and its cells still get what
// recursion in row order gives them.
TEST(Recalc, TellsWhetherAFormulaReadsItself) {
  struct Case {
    const char* name;
    SheetInputs sheet;
    bool cycle_free;
    CellCoord probe;
    CellValue value;
  };
  const CellValue cycle = CellValue::error(FormulaError::Cycle);
  const std::vector<Case> cases = {
      {"chain read downwards", {{{0, 0}, "=A2+1"}, {{0, 1}, "=A3+1"}, {{0, 2}, "1"}}, true,
       {0, 0}, CellValue::number(3)},
      {"range read by a cell outside it",
       {{{0, 0}, "=B1"}, {{0, 1}, "=A1*2"}, {{1, 0}, "4"}, {{2, 0}, "=SUM(A1:A9)"}}, true,
       {2, 0}, CellValue::number(12)},
      {"range holding its reader", {{{0, 0}, "1"}, {{0, 4}, "=SUM(A1:A9)"}}, false, {0, 4},
       cycle},
      {"two cells reading each other", {{{0, 0}, "=B1+1"}, {{1, 0}, "=A1"}}, false, {0, 0},
       cycle},
      {"a cycle caught by its first cell",
       {{{0, 0}, "=IFERROR(A2,0)+1"}, {{0, 1}, "=A1"}, {{1, 0}, "=A1*10"}}, false, {1, 0},
       CellValue::number(10)},
      {"a cycle no evaluation closes",
       {{{0, 0}, "=IF(TRUE,5,B1)"}, {{1, 0}, "=A1+1"}, {{2, 0}, "=B1"}}, false, {2, 0},
       CellValue::number(6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SheetValues values = evaluate_sheet(c.sheet);
    EXPECT_EQ(values.cycle_free(), c.cycle_free);
    ASSERT_NE(values.find(c.probe.col, c.probe.row), nullptr);
    EXPECT_EQ(*values.find(c.probe.col, c.probe.row), c.value);
  }
}

// Formulas of one shape share a parsed tree, and the shape is read without the parser: each
// text stands in two rows, so the second is matched against the first's shape, and an
// identifier must be a cell exactly where the parser takes it for one.
TEST(Recalc, IdentifiersReadAsCellsOnlyWithinTheGrid) {
  struct Case {
    const char* formula;
    CellValue value;
  };
  const CellValue name = CellValue::error(FormulaError::Name);
  // The parser reads a cell past the grid's edge as a reference that finds nothing there.
  const CellValue past_the_grid;
  const std::vector<Case> cases = {
      {"=A1", CellValue::number(1)},
      {"=$A$1", CellValue::number(1)},
      {"=a$1", CellValue::number(1)},
      {"=A01", CellValue::number(1)},
      {"=XFD1", CellValue::number(3)},
      {"=$XFD$1048576", CellValue::number(4)},
      {"=SUM(A1, XFD1)", CellValue::number(4)},
      {"=XFE1", past_the_grid},
      {"=A1048577", past_the_grid},
      {"=ABCD1", past_the_grid},
      {"=A0", name},
      {"=A1B", name},
      {"=A$1$", name},
      {"=_A1", name},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    SheetInputs inputs = {{{0, 0}, "1"}, {{16383, 0}, "3"}, {{16383, 1048575}, "4"}};
    inputs[{2, 4}] = c.formula;
    inputs[{2, 5}] = c.formula;
    const SheetValues values = evaluate_sheet(inputs);
    for (const std::uint32_t row : {4u, 5u}) {
      ASSERT_NE(values.find(2, row), nullptr);
      EXPECT_EQ(*values.find(2, row), c.value) << "row " << row + 1;
    }
  }
}

TEST(Recalc, WholeGridRangesOnASparseSheet) {
  SheetInputs inputs;
  inputs[{0, 0}] = "1";
  inputs[{5, 100}] = "2";
  inputs[{16383, 1048575}] = "TRUE";
  // The formulas stand right of the grid, outside the ranges they read.
  constexpr std::uint32_t kOut = 16384;
  inputs[{kOut, 0}] = "=SUM(A1:XFD1048576)";
  inputs[{kOut, 1}] = "=COUNTBLANK(A1:XFD1048576)";
  inputs[{kOut, 2}] = "=AND(A1:XFD1048576)";
  inputs[{kOut, 3}] = "=OR(A1:XFD1048576)";
  inputs[{kOut, 4}] = "=COUNTBLANK(A1:A1048576)";
  inputs[{kOut, 5}] = "=COUNTIF(A1:A1048576,\"\")";
  inputs[{kOut, 6}] = "=COUNTA(A1:XFD1048576)";
  inputs[{kOut, 7}] = "=MATCH(\"x\",A1:XFD1048576,0)";
  inputs[{kOut, 8}] = "=MATCH(0,A1:A1048576,0)";
  inputs[{kOut, 9}] = "=MATCH(5,A1:A1048576)";
  const SheetValues values = evaluate_sheet(inputs);
  EXPECT_EQ(number_at(values, kOut, 0), 4);
  EXPECT_EQ(number_at(values, kOut, 1), 4294967295.0);  // counts stop at 2^32 - 1
  EXPECT_EQ(*values.find(kOut, 2), CellValue::boolean(false));
  EXPECT_EQ(*values.find(kOut, 3), CellValue::boolean(true));
  EXPECT_EQ(number_at(values, kOut, 4), 1048575);
  EXPECT_EQ(number_at(values, kOut, 5), 1048575);
  EXPECT_EQ(number_at(values, kOut, 6), 3);
  EXPECT_EQ(*values.find(kOut, 7), CellValue::error(FormulaError::NotAvailable));
  EXPECT_EQ(number_at(values, kOut, 8), 2);
  EXPECT_EQ(number_at(values, kOut, 9), 1048576);
}

TEST(Recalc, FirstErrorInRowOrderOverTheWholeGrid) {
  SheetInputs inputs;
  inputs[{3, 5}] = "=1/0";    // D6
  inputs[{1, 9}] = "=FOO()";  // B10
  inputs[{0, 200}] = "=(1+";  // A201
  inputs[{30, 30}] = "=SUM(A1:XFD1048576)";
  inputs[{31, 30}] = "=AND(A1:XFD1048576)";
  const SheetValues values = evaluate_sheet(inputs);
  // The formulas themselves lie inside the range and read each other as cycles after D6.
  EXPECT_EQ(*values.find(30, 30), CellValue::error(FormulaError::DivZero));
  EXPECT_EQ(*values.find(31, 30), CellValue::error(FormulaError::DivZero));
}

}  // namespace
}  // namespace quillo

namespace quillo {
namespace {

std::string nest(const std::string& open, const std::string& core, const std::string& close,
                 int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += open;
  text += core;
  for (int i = 0; i < levels; ++i) text += close;
  return text;
}

CellValue evaluate_one(const std::string& formula) {
  SheetInputs inputs;
  inputs[{0, 0}] = formula;
  return *evaluate_sheet(inputs).find(0, 0);
}

TEST(Recalc, DeepFormulasEvaluateOrAnswerError) {
  // Hundreds of levels of any nesting evaluate, even with the sanitizers' large frames; far
  // deeper trees (which inputs of 32 KB allow) evaluate or answer "#ERROR!", never exhausting
  // the stack.
  const struct {
    const char* open;
    const char* close;
    double value_at_300;
  } shapes[] = {
      {"SUM(", ")", 1},       {"IF(TRUE,", ")", 1}, {"1+(", ")", 301},
      {"-(", ")", 1},         {"ABS(-", ")", 1},    {"MAX(", ")", 1},
      {"IFERROR(", ",0)", 1}, {"1^(", ")", 1},      {"(((", ")))", 1},
  };
  for (const auto& shape : shapes) {
    const CellValue shallow = evaluate_one("=" + nest(shape.open, "1", shape.close, 300));
    EXPECT_EQ(shallow, CellValue::number(shape.value_at_300)) << shape.open;
    const CellValue deep = evaluate_one("=" + nest(shape.open, "1", shape.close, 12000));
    EXPECT_TRUE(deep.is_number() || deep.is_text() || deep == CellValue::error(FormulaError::Error))
        << shape.open;
  }
  // Long flat chains do not nest at all.
  std::string sum = "=1";
  for (int i = 0; i < 16000; ++i) sum += "+1";
  EXPECT_EQ(evaluate_one(sum), CellValue::number(16001));
  EXPECT_EQ(evaluate_one("=" + std::string(16001, '-') + "1"), CellValue::number(-1));
}

// Runs `body` on a thread with a small stack, as a worker might have.
template <class Body>
void on_small_thread(Body body) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attr,
                [](void* b) -> void* {
                  (*static_cast<Body*>(b))();
                  return nullptr;
                },
                &body),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

TEST(Recalc, NestingLimitIsAPropertyOfTheFormula) {
  // 1,024 levels of calls or operators evaluate and one more is "#ERROR!", whichever thread
  // recalculates and however small its stack.
  const struct {
    const char* open;
    const char* close;
    double value;
  } shapes[] = {{"SUM(", ")", 1}, {"1+(", ")", 1025}, {"ABS(-", ")", 1}, {"IF(TRUE,", ")", 1}};
  const auto check = [&] {
    for (const auto& shape : shapes) {
      EXPECT_EQ(evaluate_one("=" + nest(shape.open, "1", shape.close, 1024)),
                CellValue::number(shape.value))
          << shape.open;
      EXPECT_EQ(evaluate_one("=" + nest(shape.open, "1", shape.close, 1025)),
                CellValue::error(FormulaError::Error))
          << shape.open;
    }
    // A chain of cells each nested close to the limit.
    SheetInputs inputs;
    inputs[{0, 40}] = "1";
    for (std::uint32_t r = 0; r < 40; ++r)
      inputs[{0, r}] = "=" + nest("SUM(", a1(r + 1), ")", 1000);
    EXPECT_EQ(number_at(evaluate_sheet(inputs), 0, 0), 1);
  };
  check();
  on_small_thread(check);
}

TEST(Recalc, DeepFormulasAlongAChain) {
  // Each cell of a downward chain holds a deeply nested formula.
  constexpr std::uint32_t kRows = 2000;
  SheetInputs inputs;
  inputs[{0, kRows - 1}] = "1";
  for (std::uint32_t r = 0; r + 1 < kRows; ++r) {
    inputs[{0, r}] = "=" + nest("SUM(", a1(r + 1), ")", 300);
  }
  EXPECT_EQ(number_at(evaluate_sheet(inputs), 0, 0), 1);
}

TEST(Recalc, TextHeldByOneRecalculationIsBounded) {
  // Each cell makes 1 MiB of text from a short formula; a file inside every import limit can
  // hold 65,536 of them.
  constexpr std::uint32_t kRows = 200;
  SheetInputs inputs;
  for (std::uint32_t r = 0; r < kRows; ++r) inputs[{0, r}] = "=REPT(REPT(\"a\",1024),1024)";
  // A cell that only reads one of them still works once the budget is spent.
  inputs[{1, kRows - 1}] = "=LEN(A1)";
  inputs[{1, 0}] = "=A1&\"\"";
  const SheetValues values = evaluate_sheet(inputs);
  std::size_t held = 0;
  std::uint32_t texts = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const CellValue& v = values.value_at(i);
    if (v.is_text()) {
      held += v.as_text().size();
      ++texts;
    } else if (values.key_at(i).col == 0) {
      EXPECT_TRUE(v.is_error() && v.as_error() == FormulaError::Value);
    }
  }
  EXPECT_LE(held, std::size_t{8} << 20);
  // The first cells in row order keep their text, the same ones on every recalculation.
  EXPECT_EQ(texts, 8u);
  ASSERT_TRUE(values.find(0, 6)->is_text());
  EXPECT_TRUE(values.find(0, 8)->is_error());
  EXPECT_EQ(number_at(values, 1, kRows - 1), 1048576);
}

TEST(Recalc, LargeSheetsKeepTheirOrdinaryTextResults) {
  // 100,000 labels of 100 bytes each, 9.5 MiB in all: more than a small sheet may build, but
  // what a sheet of this size ordinarily holds.
  constexpr std::uint32_t kRows = 100000;
  SheetInputs inputs;
  for (std::uint32_t r = 0; r < kRows; ++r) {
    inputs[{0, r}] = std::to_string(r);
    inputs[{1, r}] = "=REPT(\"x\",99)&RIGHT(A" + std::to_string(r + 1) + ",1)";
  }
  const SheetValues values = evaluate_sheet(inputs);
  for (const std::uint32_t r : {0u, 50000u, kRows - 1}) {
    const CellValue* v = values.find(1, r);
    ASSERT_TRUE(v != nullptr && v->is_text()) << r;
    EXPECT_EQ(v->as_text(), std::string(99, 'x') + std::to_string(r % 10));
  }
}

}  // namespace
}  // namespace quillo
