// Random sheets, then random sequences of edits: after each edit the values the incremental
// engine keeps must equal a full recalculation's bit for bit, and every cell whose value changed
// must be among the cells it reports.

#include "formula/incremental_recalc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/cell_address.h"
#include "random_sheets.h"

namespace quillo {
namespace {

using testing::SheetGenerator;

bool same_bits(const CellValue& a, const CellValue& b) {
  if (a.kind() != b.kind()) return false;
  if (a.is_number()) {
    return std::bit_cast<std::uint64_t>(a.as_number()) ==
           std::bit_cast<std::uint64_t>(b.as_number());
  }
  return a == b;
}

// Formulas the generator does not write: whole-column ranges, a range of every row of twenty
// columns (a whole-grid range would hold its own cell) and clock readers.
void add_wide_and_volatile(SheetInputs& inputs) {
  inputs[{20, 0}] = "=SUM(A1:A1048576)+COUNT(B1:B1048576)";
  inputs[{20, 1}] = "=COUNTBLANK(A1:T1048576)";
  inputs[{20, 2}] = "=INT(NOW()/1E9)+U1";
  inputs[{20, 3}] = "=IF(TODAY()>0,B2,0)&\"|\"&U2";
}

class EditedSheet {
 public:
  explicit EditedSheet(SheetInputs inputs)
      : inputs_(std::move(inputs)), values_(evaluate_sheet(inputs_)), engine_(inputs_, values_) {}

  // Writes the cells (an empty text clears one) and checks the engine against a full
  // recalculation.
  void edit(const std::vector<std::pair<CellCoord, std::string>>& writes, const std::string& what) {
    SCOPED_TRACE(what);
    std::vector<CellCoord> written;
    for (const auto& [cell, raw] : writes) {
      written.push_back(cell);
      if (raw.empty()) {
        inputs_.erase(cell);
      } else {
        inputs_[cell] = raw;
      }
    }
    const SheetValues before = values_copy();
    const std::vector<CellCoord> reported = engine_.update(inputs_, written, values_);
    (engine_.last_update_was_full() ? full_ : incremental_)++;
    const std::set<std::pair<std::uint32_t, std::uint32_t>> reported_set = [&] {
      std::set<std::pair<std::uint32_t, std::uint32_t>> out;
      for (const CellCoord c : reported) out.insert({c.col, c.row});
      return out;
    }();

    const SheetValues full = evaluate_sheet(inputs_);
    ASSERT_EQ(values_.size(), full.size());
    for (std::size_t i = 0; i < full.size(); ++i) {
      const CellCoord cell = full.key_at(i);
      ASSERT_EQ(values_.key_at(i), cell);
      const std::string at = format_cell_address(cell.col, cell.row) + " " + inputs_.at(cell);
      ASSERT_TRUE(same_bits(values_.value_at(i), full.value_at(i)))
          << at << ": " << value_to_text(values_.value_at(i)) << " vs "
          << value_to_text(full.value_at(i));
      const CellValue* old = before.find(cell.col, cell.row);
      if (old == nullptr || !same_bits(*old, full.value_at(i))) {
        ASSERT_TRUE(reported_set.contains({cell.col, cell.row})) << "unreported change at " << at;
      }
    }
  }

  const SheetInputs& inputs() const { return inputs_; }
  int incremental() const { return incremental_; }
  int full() const { return full_; }

 private:
  SheetValues values_copy() const { return evaluate_sheet_copy(); }
  // The values before an edit, read back through the same index.
  SheetValues evaluate_sheet_copy() const {
    std::vector<CellCoord> keys;
    std::vector<CellValue> values;
    for (std::size_t i = 0; i < values_.size(); ++i) {
      keys.push_back(values_.key_at(i));
      values.push_back(values_.value_at(i));
    }
    return SheetValues(CellIndex(keys), std::move(values));
  }

  SheetInputs inputs_;
  SheetValues values_;
  IncrementalRecalc engine_;
  int incremental_ = 0;
  int full_ = 0;
};

// One random edit of 1 to 3 cells: values, texts, formulas, clears, cycles made and broken,
// cells inside whole-column ranges and cells read by clock readers.
std::pair<std::vector<std::pair<CellCoord, std::string>>, std::string> random_edit(
    SheetGenerator& g, const SheetInputs& inputs, std::vector<CellCoord>& cycle) {
  const auto any_cell = [&] { return CellCoord{g.pick(12), g.pick(40)}; };
  // A cycle made is broken again soon, so the acyclic way is walked again too.
  switch (cycle.empty() || g.pick(2) == 0 ? g.pick(7) : 3) {
    case 0:
      return {{{any_cell(), g.input()}}, "one input"};
    case 1:
      return {{{any_cell(), ""}}, "clear"};
    case 2: {
      // Two cells that read each other: a cycle, and often a chain through others.
      const CellCoord a = any_cell(), b = any_cell();
      cycle = {a, b};
      return {{{a, "=" + format_cell_address(b.col, b.row) + "+1"},
               {b, "=IFERROR(" + format_cell_address(a.col, a.row) + ",7)"}},
              "cycle"};
    }
    case 3: {
      // Break the last cycle made, or whatever a formula cell did, by giving it a number.
      if (!cycle.empty()) {
        const CellCoord cell = cycle[g.pick(2)];
        cycle.clear();
        return {{{cell, "5"}}, "break a cycle"};
      }
      for (const auto& [cell, raw] : inputs) {
        if (!raw.empty() && raw.front() == '=' && g.pick(8) == 0) return {{{cell, "5"}}, "break"};
      }
      return {{{any_cell(), "5"}}, "break"};
    }
    case 4:
      return {{{CellCoord{0, g.pick(2000)}, g.input()}}, "inside a whole column"};
    case 5:
      return {{{any_cell(), g.input()}, {any_cell(), g.input()}, {any_cell(), ""}}, "three cells"};
    default:
      return {{{any_cell(), "=" + g.reference() + "*2"}}, "a reference"};
  }
}

TEST(IncrementalRecalc, RandomEditsMatchAFullRecalculation) {
  int incremental = 0, full = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    SheetGenerator g(seed, 6, 36);
    SheetInputs inputs = seed % 4 == 0 ? g.deep_chain(200) : g.sheet();
    if (seed % 3 != 0) {
      // Random formulas all over the first columns almost always close a cycle; without them
      // the sheet starts acyclic and the edits make and break cycles.
      for (auto& [cell, raw] : inputs) {
        if (cell.col < 6 && raw.front() == '=') raw = "3";
      }
      inputs[{10, 0}] = "1";  // the head of the neighbour column reads itself
    }
    if (seed % 2 == 0) add_wide_and_volatile(inputs);
    EditedSheet sheet(std::move(inputs));
    std::vector<CellCoord> cycle;
    for (int step = 0; step < 30; ++step) {
      SCOPED_TRACE(step);
      const auto [writes, what] = random_edit(g, sheet.inputs(), cycle);
      sheet.edit(writes, what);
      if (HasFatalFailure()) return;
    }
    incremental += sheet.incremental();
    full += sheet.full();
  }
  // Both ways must have been taken for the comparison to mean something.
  EXPECT_GT(incremental, 0);
  EXPECT_GT(full, 0);
}

// 2,000 numbers in column A, 1,100 formulas each summing all of them, and D1 read by E1: the
// references cover millions of cells, yet the sheet has no cycle.
SheetInputs many_readers_of_one_range() {
  SheetInputs inputs;
  for (std::uint32_t r = 0; r < 2000; ++r) inputs[{0, r}] = std::to_string(r);
  for (std::uint32_t r = 0; r < 1100; ++r) {
    inputs[{1, r}] = "=SUM($A$1:$A$2000)+" + std::to_string(r);
  }
  inputs[{3, 0}] = "1";
  inputs[{4, 0}] = "=D1*2";
  return inputs;
}

// Each case edits a small sheet once; the expected way tells whether the engine may stay
// incremental or must fall back to row order.
TEST(IncrementalRecalc, TakesTheFullWalkOnlyWhereOrderCanMatter) {
  struct Case {
    const char* name;
    SheetInputs sheet;
    std::vector<std::pair<CellCoord, std::string>> edit;
    bool full;
  };
  const std::vector<Case> cases = {
      {"chain edited at its tail",
       {{{0, 0}, "1"}, {{0, 1}, "=A1+1"}, {{0, 2}, "=A2+1"}},
       {{{0, 2}, "=A2*2"}},
       false},
      {"edit inside a whole column",
       {{{0, 0}, "1"}, {{1, 0}, "=SUM(A1:A1048576)"}},
       {{{0, 7}, "4"}},
       false},
      {"edit that closes a cycle", {{{0, 0}, "1"}, {{1, 0}, "=A1"}}, {{{0, 0}, "=B1"}}, true},
      {"edit beside a cycle the edit does not reach",
       {{{0, 0}, "=B1"}, {{1, 0}, "=A1"}, {{3, 3}, "1"}},
       {{{3, 3}, "2"}},
       true},
      {"edit beside many formulas over one long range",
       many_readers_of_one_range(),
       {{{3, 0}, "2"}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SheetInputs inputs = c.sheet;
    SheetValues values = evaluate_sheet(inputs);
    IncrementalRecalc engine(inputs, values);
    std::vector<CellCoord> written;
    for (const auto& [cell, raw] : c.edit) {
      inputs[cell] = raw;
      written.push_back(cell);
    }
    engine.update(inputs, written, values);
    EXPECT_EQ(engine.last_update_was_full(), c.full);
    const SheetValues full = evaluate_sheet(inputs);
    for (std::size_t i = 0; i < full.size(); ++i) EXPECT_EQ(values.value_at(i), full.value_at(i));
  }
}

// Texts of 7,000,000 bytes, and an edit that grows another past the share of the text budget
// where the order of evaluation cannot matter: the update ends in a full recalculation, and still
// reports what the edit changed before it.
TEST(IncrementalRecalc, ReportsTheDependantsWhenTheTextBudgetEndsTheUpdate) {
  SheetInputs inputs = {{{0, 0}, "1"},
                        {{1, 0}, "=A1*2"},
                        {{2, 0}, "=LEN(REPT(\"y\",A1*30))"},
                        {{3, 0}, "=REPT(REPT(\"y\",A1*30),10000)"}};
  for (std::uint32_t r = 1; r <= 7; ++r) inputs[{4, r}] = "=REPT(REPT(\"x\",100),10000)";
  EditedSheet sheet(std::move(inputs));
  sheet.edit({{{0, 0}, "3"}}, "text grown past the share");
  EXPECT_EQ(sheet.full(), 1);
}

// Clearing a cell moves the sheet's last entry into its place, and storing one may move them
// all: within one batch neither changes which cells exist, yet every text has to be read anew.
TEST(IncrementalRecalc, CellsClearedAndStoredAgainInOneEdit) {
  EditedSheet sheet({{{0, 0}, "1"}, {{0, 1}, "=A1+1"}, {{0, 2}, "=A2*2"}, {{1, 0}, "7"}});
  sheet.edit({{{0, 0}, ""}, {{0, 0}, "5"}}, "first cell cleared and typed again");
  sheet.edit({{{3, 3}, "8"}, {{3, 3}, ""}}, "a cell stored and cleared");
  sheet.edit({{{0, 1}, ""}, {{1, 0}, ""}, {{0, 1}, "=B1+A1"}, {{1, 0}, "3"}},
             "two cells cleared and typed again");
}

// Every edit types a formula of a shape never seen before: the parsed trees the engine keeps
// stay bounded, and the values stay those of a full recalculation.
TEST(IncrementalRecalc, TreesOfShapesNoCellHasAreDropped) {
  SheetInputs inputs{{{0, 0}, "2"}, {{1, 0}, "=A1*3"}, {{2, 0}, "=B1+1"}};
  SheetValues values = evaluate_sheet(inputs);
  IncrementalRecalc engine(inputs, values);
  const CellCoord cell{1, 0};
  std::size_t most = 0;
  for (int k = 0; k < 3000; ++k) {
    inputs[cell] = "=A1*3+" + std::to_string(k);
    engine.update(inputs, {&cell, 1}, values);
    most = std::max(most, engine.cached_tree_count());
  }
  EXPECT_LT(most, 2000u);
  const SheetValues full = evaluate_sheet(inputs);
  for (std::size_t i = 0; i < full.size(); ++i) EXPECT_EQ(values.value_at(i), full.value_at(i));
}

// Chains far longer than evaluation may nest natively, each cell reading the one below it, so
// an edit at the bottom reaches every cell above: the ordered walk (a chain that is a small part
// of its sheet) and the full walk (a chain that is the sheet) evaluate them within the stack,
// and a cycle closed through the chain gives the errors of a full recalculation.
TEST(IncrementalRecalc, LongChainsReadingDownwards) {
  struct Case {
    std::uint32_t chain;
    std::uint32_t filler;  // numbers beside the chain
    bool full;
  };
  for (const Case c : {Case{1000000, 0, true}, Case{20000, 400000, false}}) {
    SCOPED_TRACE(c.chain);
    SheetInputs inputs;
    for (std::uint32_t r = 0; r + 1 < c.chain; ++r) {
      inputs[{0, r}] = "=" + format_cell_address(0, r + 1) + "+1";
    }
    const CellCoord bottom{0, c.chain - 1};
    inputs[bottom] = "1";
    for (std::uint32_t r = 0; r < c.filler; ++r) inputs[{2, r}] = "1";
    SheetValues values = evaluate_sheet(inputs);
    IncrementalRecalc engine(inputs, values);

    inputs[bottom] = "5";
    engine.update(inputs, {&bottom, 1}, values);
    EXPECT_EQ(engine.last_update_was_full(), c.full);
    for (const std::uint32_t r : {0u, c.chain / 2, c.chain - 1}) {
      EXPECT_EQ(*values.find(0, r), CellValue::number(5.0 + (c.chain - 1 - r))) << r;
    }

    inputs[bottom] = "=IFERROR(A1,-1)";
    engine.update(inputs, {&bottom, 1}, values);
    const SheetValues full = evaluate_sheet(inputs);
    for (const std::uint32_t r : {0u, 1u, c.chain / 2, c.chain - 1}) {
      EXPECT_EQ(*values.find(0, r), *full.find(0, r)) << r;
    }
  }
}

}  // namespace
}  // namespace quillo
