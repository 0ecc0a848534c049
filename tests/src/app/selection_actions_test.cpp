/*
 * Tests selection_actions, which turns the grid's selection and the projection into a list of
 * ActionSpec commands plus an optional range context. Each test types cells through AppFixture,
 * selects a cell or range, and lists the commands. It then invokes each spec and decodes the
 * payload back into a QuilloAction or QuilloOperation to compare with the expected value. Some
 * tests pass the decoded actions to quillo_action_invocation to check whether the document accepts
 * or refuses them. The range context carries the same commands without the two view operations.
 */
#include "app/selection_actions.h"
#include "app_test_seam.h"

#include <gtest/gtest.h>

#include "actions/action_json_reader.h"
#include "actions/action_validation.h"
#include "app_fixture.h"
#include "doc/doc_charts.h"

namespace quillo {
namespace {

using testing::AppFixture;
using zarn::actions::ActionArgs;
using zarn::actions::ActionSpec;

// Keeps listing order, so comparing against kAllIds checks the order as well as the set.
std::vector<std::string> ids_of(const std::vector<ActionSpec>& action_specs) {
  std::vector<std::string> out;
  for (const auto& action_spec : action_specs) out.push_back(action_spec.id());
  return out;
}

// Linear search by id. A miss records a non-fatal failure and returns the first spec so the test
// can go on, which relies on the list being non-empty.
const ActionSpec& find(const std::vector<ActionSpec>& action_specs, std::string_view id) {
  for (const auto& action_spec : action_specs) {
    if (action_spec.id() == id) return action_spec;
  }
  ADD_FAILURE() << "no command " << id;
  return action_specs.front();
}

// Invokes the spec with no arguments and decodes its payload. If decoding fails, it returns an
// empty SetCells so later comparisons fail rather than dereference an empty optional.
QuilloAction listed_action(const std::vector<ActionSpec>& action_specs, std::string_view id) {
  const auto encoded = find(action_specs, id).invoke(ActionArgs());
  EXPECT_EQ(encoded.kind, "quillo.action");
  auto action = read_quillo_action(encoded.payload);
  EXPECT_TRUE(action.has_value()) << id;
  return action ? *action : QuilloAction(action::SetCells{});
}

// An omitted fmt stays std::nullopt, which is how the expected writes below say that no format is
// carried with the text.
CellWrite write(std::uint32_t col, std::uint32_t row, std::string raw,
                std::optional<std::string> fmt = std::nullopt) {
  return CellWrite{col, row, std::move(raw), std::move(fmt)};
}

// Every command in listing order. The last two are the view operations, which range_context leaves
// out (see the end() - 2 below).
const std::vector<std::string> kAllIds = {
    "insert-column-chart", "insert-line-chart", "comment-selection",    "sum-selection",
    "insert-row-active",   "delete-row-active", "insert-column-active", "delete-column-active",
    "format-currency",     "format-percent",    "clear-format",         "fill-down",
    "fill-right",          "autosum-active",    "go-to-cell",           "toggle-formula-view"};

TEST(SelectionActions, OneCellSelectionListsEveryCommandWithItsPayload) {
  AppFixture f;
  // B2:B4 hold 1, =B2*2 and 3: an unbroken run directly above the active cell B5, so
  // autosum-active is offered.
  f.type({{1, 1, "1"}, {1, 2, "=B2*2"}, {1, 3, "3"}});
  f.grid().select_cell(1, 4);  // B5
  const std::string sid = f.app.projection().projected_sheet_id_at(0);
  const SelectionActions listed = selection_actions(f.app.grid(), f.app.projection());

  EXPECT_EQ(listed.sheet_names, f.app.projection().sheet_names());
  EXPECT_EQ(listed.projected_sheets, f.app.projection().projected_sheets());
  EXPECT_EQ(ids_of(listed.commands), kAllIds);

  const auto chart = listed_action(listed.commands, "insert-column-chart");
  const auto* put = chart.get_if<action::PutChart>();
  ASSERT_TRUE(put);
  // The chart id is generated, so the expected value reuses the decoded id and only its UUID shape
  // is checked.
  EXPECT_TRUE(is_uuid_text(put->chart_id));
  EXPECT_EQ(*put,
            (action::PutChart{0, sid, put->chart_id, "Selection chart", "column", 1, 4, 1, 4}));
  const auto line = listed_action(listed.commands, "insert-line-chart");
  EXPECT_EQ(line.get_if<action::PutChart>()->kind, "line");
  // Each chart command gets its own id.
  EXPECT_NE(line.get_if<action::PutChart>()->chart_id, put->chart_id);

  const auto comment = listed_action(listed.commands, "comment-selection");
  const auto* pc = comment.get_if<action::PutComment>();
  ASSERT_TRUE(pc);
  EXPECT_EQ(*pc, (action::PutComment{0, sid, pc->comment_id, 1, 4, 1, 4, "You", "New comment"}));

  // The sum goes one row below the selection's last row in each column: row 4 + 1 = 5, that is B6,
  // summing B5:B5.
  EXPECT_EQ(listed_action(listed.commands, "sum-selection"),
            QuilloAction(action::SetCells{0, sid, {write(1, 5, "=SUM(B5:B5)")}}));
  EXPECT_EQ(listed_action(listed.commands, "insert-row-active"),
            QuilloAction(action::InsertRow{0, sid, 4}));
  EXPECT_EQ(listed_action(listed.commands, "delete-row-active"),
            QuilloAction(action::DeleteRow{0, sid, 4}));
  EXPECT_EQ(listed_action(listed.commands, "insert-column-active"),
            QuilloAction(action::InsertColumn{0, sid, 1}));
  EXPECT_EQ(listed_action(listed.commands, "delete-column-active"),
            QuilloAction(action::DeleteColumn{0, sid, 1}));
  const std::string currency =
      number_format_key(NumberFormat::of_currency(f.app.projection().currency()));
  EXPECT_EQ(listed_action(listed.commands, "format-currency"),
            QuilloAction(action::SetFormats{0, sid, {{1, 4, currency}}}));
  EXPECT_EQ(listed_action(listed.commands, "format-percent"),
            QuilloAction(action::SetFormats{0, sid, {{1, 4, "percent"}}}));
  EXPECT_EQ(listed_action(listed.commands, "clear-format"),
            QuilloAction(action::SetFormats{0, sid, {{1, 4, "general"}}}));
  // With a one-row selection there is no row below the top row to fill, so both fills are empty
  // SetCells.
  EXPECT_EQ(listed_action(listed.commands, "fill-down"),
            QuilloAction(action::SetCells{0, sid, {}}));
  EXPECT_EQ(listed_action(listed.commands, "fill-right"),
            QuilloAction(action::SetCells{0, sid, {}}));
  // Autosum writes into the active cell itself, summing the run B2:B4 above it.
  EXPECT_EQ(listed_action(listed.commands, "autosum-active"),
            QuilloAction(action::SetCell{0, sid, 1, 4, "=SUM(B2:B4)", std::nullopt}));

  // go-to-cell takes a text input named "value". Invoking it with "C12" yields a view operation
  // rather than a document action.
  const ActionSpec& go = find(listed.commands, "go-to-cell");
  EXPECT_EQ(go.title(), "Go to cell…");
  ASSERT_TRUE(go.input());
  EXPECT_EQ(*go.input(), (zarn::actions::ActionInput{"value", "Cell reference", "e.g. B12"}));
  EXPECT_EQ(go.operation_kind(), zarn::actions::OperationKind::View);
  ActionArgs args;
  args.set_text("value", "C12");
  const auto go_encoded = go.invoke(args);
  EXPECT_EQ(go_encoded.kind, "quillo.operation");
  EXPECT_EQ(read_quillo_operation(go_encoded.payload).value(),
            QuilloOperation(operation::GoToCell{"C12"}));
  const ActionSpec& toggle = find(listed.commands, "toggle-formula-view");
  EXPECT_EQ(toggle.title(), "Show formulas");
  EXPECT_EQ(read_quillo_operation(toggle.invoke(ActionArgs()).payload).value(),
            QuilloOperation(operation::ToggleFormulaView{}));

  // Only delete-* commands are destructive, and only the non-view commands carry the document
  // action flag and the Document operation kind.
  for (const ActionSpec& action_spec : listed.commands) {
    const bool is_action =
        action_spec.id() != "go-to-cell" && action_spec.id() != "toggle-formula-view";
    EXPECT_EQ(action_spec.is_destructive(), action_spec.id().starts_with("delete-"))
        << action_spec.id();
    EXPECT_EQ(action_spec.document_action_flag(), is_action ? 1 : 0) << action_spec.id();
    if (is_action) {
      EXPECT_EQ(action_spec.operation_kind(), zarn::actions::OperationKind::Document)
          << action_spec.id();
    }
  }

  ASSERT_TRUE(listed.range_context);
  EXPECT_EQ(listed.range_context->sheet_id, sid);
  EXPECT_EQ(listed.range_context->selection_text, "B5");
  // The range context lists every command except the last two, go-to-cell and toggle-formula-view.
  EXPECT_EQ(ids_of(listed.range_context->commands),
            std::vector<std::string>(kAllIds.begin(), kAllIds.end() - 2));
}

TEST(SelectionActions, RangeSelectionFillsSumsAndFormatsTheBoundingRange) {
  AppFixture f;
  f.type({{1, 0, "=A1"}, {2, 0, "7"}});
  // Anchor B1, active C3. C2 is empty, so there is no run above C3 and autosum-active drops out of
  // the list.
  f.grid().select_cell_range(1, 0, 2, 2);  // B1:C3, active C3 with nothing above it
  // Formula view is on, so the toggle's title flips to "Hide formulas".
  f.grid().set_formula_view(true);
  const std::string sid = f.app.projection().projected_sheet_id_at(0);
  const SelectionActions listed = selection_actions(f.app.grid(), f.app.projection());

  std::vector<std::string> expected_ids = kAllIds;
  std::erase(expected_ids, "autosum-active");
  EXPECT_EQ(ids_of(listed.commands), expected_ids);
  EXPECT_EQ(find(listed.commands, "toggle-formula-view").title(), "Hide formulas");

  const auto chart = listed_action(listed.commands, "insert-column-chart");
  const auto* put = chart.get_if<action::PutChart>();
  EXPECT_EQ(std::tuple(put->c0, put->r0, put->c1, put->r1), std::tuple(1u, 0u, 2u, 2u));
  // For B1:C3 the sums land in row 4 (index 3), one per column, each summing its own column.
  EXPECT_EQ(listed_action(listed.commands, "sum-selection"),
            QuilloAction(action::SetCells{
                0, sid, {write(1, 3, "=SUM(B1:B3)"), write(2, 3, "=SUM(C1:C3)")}}));
  // The top row is copied down column by column. The relative reference in =A1 shifts to =A2 and
  // =A3, while the constant 7 is copied as is.
  EXPECT_EQ(
      listed_action(listed.commands, "fill-down"),
      QuilloAction(action::SetCells{
          0, sid, {write(1, 1, "=A2"), write(1, 2, "=A3"), write(2, 1, "7"), write(2, 2, "7")}}));
  // The left column B is copied into C. =A1 becomes =B1, and the empty B2 and B3 write empty text
  // that clears C2 and C3.
  EXPECT_EQ(listed_action(listed.commands, "fill-right"),
            QuilloAction(
                action::SetCells{0, sid, {write(2, 0, "=B1"), write(2, 1, ""), write(2, 2, "")}}));
  // One format write for each of the 2 × 3 cells in the bounds, in row-major order.
  const std::vector<FormatWrite> percent = {{1, 0, "percent"}, {2, 0, "percent"},
                                            {1, 1, "percent"}, {2, 1, "percent"},
                                            {1, 2, "percent"}, {2, 2, "percent"}};
  EXPECT_EQ(listed_action(listed.commands, "format-percent"),
            QuilloAction(action::SetFormats{0, sid, percent}));

  ASSERT_TRUE(listed.range_context);
  EXPECT_EQ(listed.range_context->selection_text, "B1:C3");
  EXPECT_EQ(listed.range_context->commands.size(), listed.commands.size() - 2);
}

// A1 holds 5 formatted as percent. Filling A1:B2 down copies the format to A2 only, since B1 has
// no format and B2 gets text alone.
TEST(SelectionActions, FillCopiesTheSourceFormatOnlyWhenItHasOne) {
  AppFixture f;
  f.type({{0, 0, "5"}});
  f.dispatch(
      action::SetFormats{0, f.app.projection().projected_sheet_id_at(0), {{0, 0, "percent"}}});
  // The refresh lets the projection see the dispatched format before the commands are listed.
  f.app.refresh_after_change(f.doc);
  f.grid().select_cell_range(0, 0, 1, 1);
  const auto listed = selection_actions(f.app.grid(), f.app.projection());
  const QuilloAction fill = listed_action(listed.commands, "fill-down");
  const auto* down = fill.get_if<action::SetCells>();
  ASSERT_TRUE(down);
  EXPECT_EQ(down->cells, (std::vector<CellWrite>{write(0, 1, "5", "percent"), write(1, 1, "")}));
}

TEST(SelectionActions, AutoSumRunsOverNumbersAndFormulasDirectlyAbove) {
  struct Case {
    std::vector<GridEdit> above;  // column B
    std::uint32_t active_row;
    std::optional<std::string> expected;
  };
  // Cases for column B with the active cell B(active_row + 1). An empty cell directly above gives
  // no run. A text cell such as "abc" ends the run, so only B3:B4 count. The " inf " and "NaN"
  // entries are accepted into the run. A run can reach row 1, and an active cell in row 1 has
  // nothing above it.
  const Case cases[] = {
      {{{1, 1, "1"}, {1, 2, "=B2*2"}, {1, 3, "3"}}, 4, "=SUM(B2:B4)"},
      {{{1, 1, "1"}, {1, 2, "=B2*2"}}, 4, std::nullopt},  // B4 empty
      {{{1, 2, " inf "}, {1, 3, "NaN"}}, 4, "=SUM(B3:B4)"},
      {{{1, 0, "2"}, {1, 1, "abc"}, {1, 2, "4"}, {1, 3, "5"}}, 4, "=SUM(B3:B4)"},
      {{{1, 0, "2"}, {1, 1, "3"}}, 2, "=SUM(B1:B2)"},  // the run reaches row 1
      {{}, 0, std::nullopt},                           // nothing above the first row
  };
  for (const Case& c : cases) {
    AppFixture f;
    if (!c.above.empty()) f.type(c.above);
    f.grid().select_cell(1, c.active_row);
    const auto listed = selection_actions(f.app.grid(), f.app.projection());
    const auto ids = ids_of(listed.commands);
    const bool offered = std::ranges::find(ids, "autosum-active") != ids.end();
    // ASSERT stops the whole test at the first case whose offer disagrees, and the streamed row
    // names that case.
    ASSERT_EQ(offered, c.expected.has_value()) << c.active_row;
    if (offered) {
      EXPECT_EQ(listed_action(listed.commands, "autosum-active").get_if<action::SetCell>()->raw,
                *c.expected);
    }
  }
}

TEST(SelectionActions, WholeGridSelectionIsCappedAndRefusedWhenInvoked) {
  AppFixture f;
  // The extent is grown first so the selection can reach the last column and row.
  f.grid().geometry().grow_extent(16384, 1048576);
  f.grid().select_cell_range(0, 0, 16383, 1048575);
  ASSERT_EQ(f.app.grid().selection().selection_bounds(), (CellBounds{0, 0, 16383, 1048575}));
  const auto listed = selection_actions(f.app.grid(), f.app.projection());
  for (std::string_view id : {"format-currency", "fill-down", "fill-right"}) {
    const QuilloAction action = listed_action(listed.commands, id);
    if (const auto* formats = action.get_if<action::SetFormats>()) {
      // The listing is capped one entry over kMaxCellsPerAction instead of listing the whole grid,
      // and that one extra entry is enough for the invocation to refuse it.
      EXPECT_EQ(formats->cells.size(), kMaxCellsPerAction + 1);
    } else {
      EXPECT_EQ(action.get_if<action::SetCells>()->cells.size(), kMaxCellsPerAction + 1);
    }
    EXPECT_FALSE(quillo_action_invocation(f.app.dispatch_state(), f.doc, action)) << id;
  }
  // One row below the last row saturates and is refused.
  const QuilloAction sum = listed_action(listed.commands, "sum-selection");
  // The last row index is 1048575, so the sum row r1 + 1 is 1048576, past the grid, and the action
  // is refused.
  EXPECT_EQ(sum.get_if<action::SetCells>()->cells.front().row, 1048576u);
  EXPECT_FALSE(quillo_action_invocation(f.app.dispatch_state(), f.doc, sum));
}

TEST(SelectionActions, InvokingAListedCommandAppliesWhatWasListed) {
  AppFixture f;
  f.type({{0, 0, "2"}, {0, 1, "3"}});
  f.grid().select_cell_range(0, 0, 0, 1);
  const auto listed = selection_actions(f.app.grid(), f.app.projection());
  // The selection moves before the commands run: they still act on A1:A2.
  f.grid().select_cell(4, 9);
  f.app.refresh_after_change(f.doc);
  for (std::string_view id : {"sum-selection", "insert-column-chart"}) {
    ASSERT_TRUE(
        quillo_action_invocation(f.app.dispatch_state(), f.doc, listed_action(listed.commands, id)))
        << id;
  }
  // The sum was written to A3 (row index 2), below A1:A2.
  EXPECT_EQ(f.stored_raw(0, 0, 2), "=SUM(A1:A2)");
  // listed_action invokes the spec a second time. The stored chart's id matching this result shows
  // the id is fixed at listing time, not made anew on each invoke.
  const auto chart = listed_action(listed.commands, "insert-column-chart");
  const auto charts = doc_read_charts(f.doc, 0);
  ASSERT_EQ(charts.size(), 1u);
  EXPECT_EQ(charts[0].id, chart.get_if<action::PutChart>()->chart_id);
  EXPECT_EQ(std::tuple(charts[0].c0, charts[0].r0, charts[0].c1, charts[0].r1),
            std::tuple(0u, 0u, 0u, 1u));
}

TEST(SelectionActions, NoProjectedSheetGivesNoRangeContextAndARefusedCommand) {
  AppFixture f;
  // Index 5 has no projected sheet, so the commands carry an empty sheet id that the dispatcher
  // refuses.
  QuilloAppTestSeam::projection(f.app).set_active_sheet(5);
  const auto listed = selection_actions(f.app.grid(), f.app.projection());
  EXPECT_FALSE(listed.range_context);
  const auto insert = listed_action(listed.commands, "insert-row-active");
  EXPECT_EQ(insert.get_if<action::InsertRow>()->sheet_id, "");
  EXPECT_FALSE(quillo_action_invocation(f.app.dispatch_state(), f.doc, insert));
}

}  // namespace
}  // namespace quillo
