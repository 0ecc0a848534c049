/*
 * Checks plan_paste, which turns four inputs into cell writes and source clears, or into a
 * TooManyCells refusal. The inputs are a remembered copy or cut, a target range, the cut's source
 * sheet as it is now and the active sheet's identity. A copy tiles the target where the target
 * divides evenly and shifts formulas by each tile's offset. A cut lands once, unshifted, and
 * clears only the source cells that still hold what was cut. Those clears go into the same action
 * when the source is the active sheet. Writes are compared as rendered lines, so their order
 * counts.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <optional>
#include <string>
#include <vector>

#include "actions/action_validation.h"
#include "app/paste_plan.h"
#include "grid/grid_types.h"
#include "model/cell_address.h"
#include "model/number_format.h"

namespace quillo::testing {
namespace {

// Formats compared in the cases; kGeneral is the default-constructed format.
const NumberFormat kPercent = NumberFormat::of(FormatKind::Percent);
const NumberFormat kEuro = NumberFormat::of_currency(Currency::EUR);
const NumberFormat kGeneral{};

// A block copied (or cut) at origin from sheet "one"; each cell's format is General unless named.
RememberedCopy remembered(std::uint32_t col, std::uint32_t row,
                          std::vector<std::vector<CopiedCell>> block, bool cut) {
  // block is a list of rows, each row a list of cells across columns. sheet_id is always one, so
  // an active sheet of one means pasting onto the copy's own sheet.
  RememberedCopy copy;
  copy.block = std::move(block);
  copy.origin_col = col;
  copy.origin_row = row;
  copy.cut = cut;
  copy.sheet_id = "one";
  return copy;
}

// Inclusive bounds, given column first: first column, first row, last column, last row.
CellBounds cells(std::uint32_t c0, std::uint32_t r0, std::uint32_t c1, std::uint32_t r1) {
  return {c0, r0, c1, r1};
}

// "C5 '=C6' percent": a write as one comparable line.
std::vector<std::string> lines(const std::vector<CellInputEntry>& entries) {
  // Renders each entry as its address, its quoted raw text, and its format key or none when no
  // format is written, so a mismatch shows readable lines.
  std::vector<std::string> out;
  for (const auto& e : entries) {
    out.push_back(fmt::format("{} '{}' {}", format_cell_address(e.col, e.row), e.raw,
                              e.format ? number_format_key(*e.format) : "none"));
  }
  return out;
}

TEST(PlanPaste, WritesAndClearsOfEachKindOfPaste) {
  struct Case {
    const char* name;
    RememberedCopy copy;
    CellBounds target;
    std::optional<SheetCellMap<std::string>> source;  // the cut's sheet now; none when gone
    const char* active;                               // the active sheet's identity
    std::vector<CellInputEntry> writes;
    std::vector<CellInputEntry> source_clears;
  };
  // A1 holds =A2 in Percent. Pasted at C5 (2, 4), the offset is two columns and four rows, which
  // gives =C6.
  const RememberedCopy percent_formula = remembered(0, 0, {{{"=A2", kPercent}}}, false);
  // Writes carry a format only when the copied one is not General, so Percent and EUR stay and
  // General becomes none; clears always reset to General. In the edited-source cut, A1 now says
  // edited and B2 says typed later, so only B1 (still empty) and A2 (still b) are cleared.
  const Case cases[] = {
      {"a copy onto one cell shifts its formula by the offset",
       percent_formula,
       cells(2, 4, 2, 4),
       std::nullopt,
       "one",
       {{2, 4, "=C6", kPercent}},
       {}},
      {"a copy tiles a target that is a whole multiple, each tile shifted by its own offset",
       percent_formula,
       cells(2, 4, 3, 7),
       std::nullopt,
       "one",
       {{2, 4, "=C6", kPercent},
        {3, 4, "=D6", kPercent},
        {2, 5, "=C7", kPercent},
        {3, 5, "=D7", kPercent},
        {2, 6, "=C8", kPercent},
        {3, 6, "=D8", kPercent},
        {2, 7, "=C9", kPercent},
        {3, 7, "=D9", kPercent}},
       {}},
      {"a block that does not divide the target lands once, empty cells included",
       remembered(0, 0, {{{"a", kGeneral}, {"", kGeneral}}, {{"", kGeneral}, {"d", kGeneral}}},
                  false),
       cells(4, 4, 6, 6),
       std::nullopt,
       "one",
       {{4, 4, "a", std::nullopt},
        {5, 4, "", std::nullopt},
        {4, 5, "", std::nullopt},
        {5, 5, "d", std::nullopt}},
       {}},
      {"only the direction the target divides is tiled",
       remembered(0, 0, {{{"x", kGeneral}, {"y", kGeneral}}}, false),
       cells(0, 2, 2, 3),
       std::nullopt,
       "one",
       {{0, 2, "x", std::nullopt},
        {1, 2, "y", std::nullopt},
        {0, 3, "x", std::nullopt},
        {1, 3, "y", std::nullopt}},
       {}},
      {"a cut lands once, unshifted with its formats, and clears its source in the same action",
       remembered(0, 0, {{{"5", kEuro}}, {{"=B1+1", kGeneral}}}, true),
       cells(2, 0, 3, 3),
       SheetCellMap<std::string>{{{0, 0}, "5"}, {{0, 1}, "=B1+1"}},
       "one",
       {{0, 0, "", kGeneral},
        {0, 1, "", kGeneral},
        {2, 0, "5", kEuro},
        {2, 1, "=B1+1", std::nullopt}},
       {}},
      {"a cut onto its own source clears only the cells the paste does not write",
       remembered(0, 0, {{{"one", kGeneral}}, {{"two", kGeneral}}}, true),
       cells(0, 1, 0, 1),
       SheetCellMap<std::string>{{{0, 0}, "one"}, {{0, 1}, "two"}},
       "one",
       {{0, 0, "", kGeneral}, {0, 1, "one", std::nullopt}, {0, 2, "two", std::nullopt}},
       {}},
      {"a cut into another sheet clears its source in that sheet's own action",
       remembered(0, 0, {{{"moved", kGeneral}}}, true),
       cells(1, 0, 1, 0),
       SheetCellMap<std::string>{{{0, 0}, "moved"}},
       "two",
       {{1, 0, "moved", std::nullopt}},
       {{0, 0, "", kGeneral}}},
      {"a cut clears only source cells that still hold what was cut (own sheet)",
       remembered(0, 0, {{{"a", kGeneral}, {"", kGeneral}}, {{"b", kGeneral}, {"", kGeneral}}},
                  true),
       cells(2, 0, 2, 0),
       SheetCellMap<std::string>{{{0, 0}, "edited"}, {{0, 1}, "b"}, {{1, 1}, "typed later"}},
       "one",
       {{1, 0, "", kGeneral},
        {0, 1, "", kGeneral},
        {2, 0, "a", std::nullopt},
        {3, 0, "", std::nullopt},
        {2, 1, "b", std::nullopt},
        {3, 1, "", std::nullopt}},
       {}},
      {"a cut clears only source cells that still hold what was cut (another sheet)",
       remembered(0, 0, {{{"a", kGeneral}}, {{"b", kGeneral}}}, true),
       cells(2, 0, 2, 0),
       SheetCellMap<std::string>{{{0, 0}, "edited"}, {{0, 1}, "b"}},
       "two",
       {{2, 0, "a", std::nullopt}, {2, 1, "b", std::nullopt}},
       {{0, 1, "", kGeneral}}},
      {"a cut whose sheet is gone is pasted and clears nothing",
       remembered(0, 0, {{{"a", kGeneral}}}, true),
       cells(2, 0, 2, 0),
       std::nullopt,
       "two",
       {{2, 0, "a", std::nullopt}},
       {}},
      {"a block past the grid's last row keeps its positions for the action's check to refuse",
       remembered(0, 0, {{{"a", kGeneral}}, {{"b", kGeneral}}}, false),
       cells(0, kGridRows - 1, 0, kGridRows - 1),
       std::nullopt,
       "one",
       {{0, kGridRows - 1, "a", std::nullopt}, {0, kGridRows, "b", std::nullopt}},
       {}},
      {"an empty block plans nothing",
       remembered(0, 0, {}, true),
       cells(0, 0, 0, 0),
       SheetCellMap<std::string>{},
       "one",
       {},
       {}},
      {"a block of empty rows plans nothing",
       remembered(0, 0, {{}}, false),
       cells(0, 0, 3, 3),
       std::nullopt,
       "one",
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A missing source map is passed as nullptr, which stands for a cut whose sheet is gone or a
    // plain copy.
    const auto plan = plan_paste(c.copy, c.target, c.source ? &*c.source : nullptr, c.active);
    ASSERT_TRUE(plan.has_value());
    // Order matters. A cut on the active sheet lists its clears first in writes, then the pasted
    // cells, and tiles are listed row by row.
    EXPECT_EQ(lines(plan->writes), lines(c.writes));
    EXPECT_EQ(lines(plan->source_clears), lines(c.source_clears));
  }
}

// One action carries at most kMaxCellsPerAction cells; a cut on its own sheet counts its
// clears too. Counted before anything is listed, so a whole column is refused at once.
TEST(PlanPaste, CellsBeyondOneActionAreRefused) {
  // A block of the given number of rows, one default cell wide.
  const auto block_of = [](std::size_t rows) {
    return std::vector<std::vector<CopiedCell>>(rows, std::vector<CopiedCell>(1));
  };
  struct Case {
    const char* name;
    RememberedCopy copy;
    CellBounds target;
    const char* active;
    std::optional<std::size_t> writes;  // none: refused
  };
  // The limit as a row index, so a target of rows 0 to max - 1 gives exactly kMaxCellsPerAction
  // tiles.
  const auto max = static_cast<std::uint32_t>(kMaxCellsPerAction);
  // A cut on its own sheet counts its block twice, once as writes and once as clears, even with no
  // source map. So max / 2 rows fit, while max / 2 + 1 rows go over the limit. The same cut into
  // another sheet counts only its writes. A cut never tiles, so a whole-column target still writes
  // one cell.
  const Case cases[] = {
      {"tiles up to the limit", remembered(0, 0, block_of(1), false), cells(0, 0, 0, max - 1),
       "one", kMaxCellsPerAction},
      {"one tile past the limit", remembered(0, 0, block_of(1), false), cells(0, 0, 0, max), "one",
       std::nullopt},
      {"a whole column", remembered(0, 0, block_of(1), false), cells(0, 0, 0, kGridRows - 1), "one",
       std::nullopt},
      {"a whole sheet", remembered(0, 0, block_of(2), false),
       cells(0, 0, kGridColumns - 1, kGridRows - 1), "one", std::nullopt},
      {"a cut never tiles", remembered(0, 0, block_of(1), true), cells(0, 0, 0, kGridRows - 1),
       "two", 1},
      {"a cut on its own sheet at half the limit", remembered(0, 0, block_of(max / 2), true),
       cells(1, 0, 1, 0), "one", max / 2},
      {"a cut on its own sheet past half the limit", remembered(0, 0, block_of(max / 2 + 1), true),
       cells(1, 0, 1, 0), "one", std::nullopt},
      {"the same cut into another sheet", remembered(0, 0, block_of(max / 2 + 1), true),
       cells(1, 0, 1, 0), "two", max / 2 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With no source map no clears are listed, so the checks below count the writes alone.
    const auto plan = plan_paste(c.copy, c.target, nullptr, c.active);
    if (!c.writes) {
      ASSERT_FALSE(plan.has_value());
      // A refusal comes back as the plan's error value, TooManyCells.
      EXPECT_EQ(plan.error(), RefusalReason::TooManyCells);
    } else {
      ASSERT_TRUE(plan.has_value());
      EXPECT_EQ(plan->writes.size(), *c.writes);
    }
  }
}

}  // namespace
}  // namespace quillo::testing
