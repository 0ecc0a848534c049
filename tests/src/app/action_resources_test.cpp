/*
 * Tests the tree of action resources built over the workbook. root_action_resource gives one
 * workbook node whose children are the sheets, and each sheet's children are the selected range,
 * its charts and its comment threads. resolve_action_resource maps an address string back to a
 * node, or to nothing. The helpers find an action by id, invoke it with empty arguments and decode
 * the payload into a QuilloAction or QuilloOperation, so each check compares the typed command an
 * action would produce. TreeFixture stages a chart, a resolved comment, a blank-named second sheet
 * and an A1:B3 selection before every test.
 */
#include "app/action_resources.h"
#include "app/sheet_commands.h"

#include <gtest/gtest.h>

#include "actions/action_json_reader.h"
#include "app_fixture.h"

namespace quillo {
namespace {

using testing::AppFixture;
using zarn::actions::ActionArgs;
using zarn::actions::Resource;

// Keeps the resource's own order, so a reordered action list fails the comparison as surely as a
// missing one.
std::vector<std::string> ids_of(const Resource& resource) {
  std::vector<std::string> out;
  for (const auto& action_spec : resource.actions) out.push_back(action_spec.id());
  return out;
}

// A missing id is recorded as a test failure and the first action is returned so the caller can go
// on; front() still needs the resource to hold at least one action.
const zarn::actions::ActionSpec& action_named(const Resource& resource, std::string_view id) {
  for (const auto& action_spec : resource.actions) {
    if (action_spec.id() == id) return action_spec;
  }
  ADD_FAILURE() << resource.address << " has no " << id;
  return resource.actions.front();
}

QuilloAction invoked_action(const Resource& resource, std::string_view id) {
  // value() throws when the payload does not decode as an action, which ends the test with an
  // error instead of comparing garbage.
  return read_quillo_action(action_named(resource, id).invoke(ActionArgs()).payload).value();
}

// For actions such as "open" whose payload is an operation on the shell rather than a change to
// the document.
QuilloOperation invoked_operation(const Resource& resource, std::string_view id) {
  return read_quillo_operation(action_named(resource, id).invoke(ActionArgs()).payload).value();
}

// Budget (with a chart and a resolved comment thread) and a second sheet whose projected name is
// three spaces (validation keeps such a name out of the document, so only the projection has it).
struct TreeFixture : ::testing::Test {
  // Adds the two sheets in this order, so Budget is at index 0 and the later-blanked sheet at
  // index 1.
  AppFixture f{std::initializer_list<std::string_view>{"Budget", "Other"}};
  // Read from the projection when the fixture is built, before SetUp runs; the tests build every
  // address from these ids.
  std::string budget = f.app.projection().projected_sheet_id_at(0);
  std::string second = f.app.projection().projected_sheet_id_at(1);
  std::string chart_id;
  std::string comment_id;

  void SetUp() override {
    // Columns and rows are zero-based: column 1, row 0 to column 2, row 3 is B1:C4, the range the
    // edit hint later shows.
    const auto chart = new_put_chart_action(0, budget, "Spend", ChartKind::Line, 1, 0, 2, 3);
    // The constructor makes the chart id, so it is read back before dispatch to build the chart's
    // address in the tests.
    chart_id = chart.get_if<action::PutChart>()->chart_id;
    f.dispatch(chart);
    // Column 2, row 4 is C5, which becomes the thread's title.
    const auto comment = new_put_comment_action(0, budget, 2, 4, 3, 5, "Ann", "Check this");
    comment_id = comment.get_if<action::PutComment>()->comment_id;
    f.dispatch(comment);
    // Resolving it makes the thread's toggle read "Reopen comment" and invoke with false.
    f.dispatch(action::SetCommentResolved{0, budget, comment_id, true});
    // A blank name, as a merged peer's document may hold.
    doc_rename_sheet(f.doc, 1, "   ");
    // Committed and refreshed so the projection sees the blank name, which it shows as "Sheet2".
    f.doc.commit();
    f.app.refresh_after_change(f.doc);
    // Columns 0 to 1 are A to B and rows 0 to 2 are 1 to 3.
    f.app.grid.select_cell_range(0, 0, 1, 2);  // A1:B3
  }
};

TEST_F(TreeFixture, TreeHasTheWorkbookItsSheetsAndTheirAnnotations) {
  const auto roots = root_action_resource(f.app, f.doc);
  ASSERT_EQ(roots.size(), 1u);
  const Resource& workbook = roots[0];
  EXPECT_EQ(std::tuple(workbook.address, workbook.kind, workbook.title),
            std::tuple("quillo.workbook", "quillo.workbook", "Workbook"));

  // The workbook lists every selection command first and then the fixed import, export, commands
  // and new-sheet actions, in exactly this order.
  std::vector<std::string> expected;
  for (const auto& action_spec : selection_actions(f.app.grid, f.app.projection()).commands)
    expected.push_back(action_spec.id());
  for (const char* id : {"import-csv", "import-xlsx", "import-ods", "export-csv", "export-xlsx",
                         "export-ods", "commands", "new-sheet"}) {
    expected.push_back(id);
  }
  EXPECT_EQ(ids_of(workbook), expected);
  const auto& export_ods = action_named(workbook, "export-ods");
  EXPECT_EQ(export_ods.title(), "Export OpenDocument spreadsheet");
  // The path input is optional: its hint says that omitting it leaves the choice to the file
  // picker.
  EXPECT_EQ(*export_ods.input(),
            (zarn::actions::ActionInput{"path", "Direct spreadsheet path",
                                        "path (omit to use the system file picker)"}));
  EXPECT_EQ(export_ods.operation_kind(), zarn::actions::OperationKind::Effect);
  // With a path argument the export operation carries it unchanged.
  ActionArgs path;
  path.set_text("path", "/tmp/out.ods");
  EXPECT_EQ(read_quillo_operation(export_ods.invoke(path).payload).value(),
            QuilloOperation(operation::ExportOds{"/tmp/out.ods"}));
  EXPECT_EQ(invoked_action(workbook, "new-sheet").get_if<action::AddSheet>()->name, "Sheet3")
      << "a blank name numbers the next sheet";

  // The blank-named sheet holds no selection, chart or comment, so it has no children.
  ASSERT_EQ(workbook.children.size(), 2u);
  const Resource& sheet = workbook.children[0];
  EXPECT_EQ(std::tuple(sheet.address, sheet.kind, sheet.title),
            std::tuple("quillo.sheet:" + budget, "quillo.sheet", "Budget"));
  EXPECT_EQ(workbook.children[1].title, "Sheet2");
  EXPECT_TRUE(workbook.children[1].children.empty());
  EXPECT_EQ(ids_of(sheet),
            (std::vector<std::string>{"open", "rename", "delete", "insert-row", "insert-column"}));
  EXPECT_EQ(invoked_operation(sheet, "open"), QuilloOperation(operation::RevealSheet{budget}));
  EXPECT_EQ(invoked_action(sheet, "delete"), QuilloAction(action::DeleteSheet{0, budget}));

  // Children come in a fixed order: the range first, then the chart, then the comment thread.
  ASSERT_EQ(sheet.children.size(), 3u);
  const Resource& range = sheet.children[0];
  EXPECT_EQ(std::tuple(range.address, range.kind, range.title),
            std::tuple("quillo.range:" + budget + ":A1:B3", "quillo.range", "A1:B3"));
  // The range's actions are the workbook's leading selection commands up to, but not including,
  // "go-to-cell".
  std::vector<std::string> range_ids;
  for (const auto& id : ids_of(workbook)) {
    if (id == "go-to-cell") break;
    range_ids.push_back(id);
  }
  EXPECT_EQ(ids_of(range), range_ids);

  const Resource& chart = sheet.children[1];
  EXPECT_EQ(std::tuple(chart.address, chart.kind, chart.title),
            std::tuple("quillo.chart:" + budget + ":" + chart_id, "quillo.chart", "Spend"));
  EXPECT_EQ(ids_of(chart), (std::vector<std::string>{"open", "edit", "delete"}));
  // Opening a chart reveals its first corner, B1 (column 1, row 0).
  EXPECT_EQ(invoked_operation(chart, "open"), QuilloOperation(operation::RevealCell{budget, 1, 0}));
  // The hint joins name, kind and range with " | ".
  EXPECT_EQ(action_named(chart, "edit").input()->hint, "Current: Spend | line | B1:C4");
  EXPECT_EQ(invoked_action(chart, "delete"),
            QuilloAction(action::DeleteChart{0, budget, chart_id}));

  const Resource& thread = sheet.children[2];
  EXPECT_EQ(std::tuple(thread.address, thread.kind, thread.title),
            std::tuple("quillo.comment:" + budget + ":" + comment_id, "quillo.comment", "C5"));
  EXPECT_EQ(ids_of(thread),
            (std::vector<std::string>{"open", "edit", "reply", "toggle-resolved", "delete"}));
  EXPECT_EQ(action_named(thread, "toggle-resolved").title(), "Reopen comment");
  EXPECT_EQ(invoked_action(thread, "toggle-resolved"),
            QuilloAction(action::SetCommentResolved{0, budget, comment_id, false}));

  // On sheets, charts and threads only "delete" is destructive; on the range each "delete-"
  // command is, and no other.
  for (const Resource* r : {&sheet, &chart, &thread}) {
    for (const auto& action_spec : r->actions) {
      EXPECT_EQ(action_spec.is_destructive(), action_spec.id() == "delete")
          << r->address << " " << action_spec.id();
    }
  }
  for (const auto& action_spec : range.actions) {
    EXPECT_EQ(action_spec.is_destructive(), action_spec.id().starts_with("delete-"))
        << action_spec.id();
  }
}

TEST_F(TreeFixture, ResolvesTheAddressesItAccepts) {
  const auto resolve = [&](const std::string& address) {
    return resolve_action_resource(f.app, f.doc, address);
  };
  EXPECT_EQ(resolve("quillo.workbook")->title, "Workbook");
  const auto sheet = resolve("quillo.sheet:" + second);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->title, "Sheet2");
  const std::string range = "quillo.range:" + budget + ":A1:B3";
  EXPECT_EQ(resolve(range)->title, "A1:B3");

  // Cell address parts are column then row: column 3, row 4 is D5.
  const auto cell = resolve("quillo.cell:" + budget + ":3:4");
  ASSERT_TRUE(cell);
  EXPECT_EQ(std::tuple(cell->address, cell->kind, cell->title),
            std::tuple("quillo.cell:" + budget + ":3:4", "quillo.cell", "D5"));
  EXPECT_EQ(ids_of(*cell), std::vector<std::string>{"open"});
  EXPECT_EQ(invoked_operation(*cell, "open"), QuilloOperation(operation::RevealCell{budget, 3, 4}));
  // Column 16383 and row 1048575 are the largest accepted; one more on either axis is refused
  // below.
  EXPECT_TRUE(resolve("quillo.cell:" + second + ":16383:1048575"));

  // Refused: an index one past the limit, too few or too many parts, a sign, an empty part, an
  // unknown sheet, chart and comment addresses (which this resolver does not take), a range other
  // than the current selection, an empty address and a workbook address with a trailing colon.
  for (const std::string& refused : std::vector<std::string>{
           "quillo.cell:" + budget + ":16384:0", "quillo.cell:" + budget + ":0:1048576",
           "quillo.cell:" + budget + ":3", "quillo.cell:" + budget + ":3:4:5",
           "quillo.cell:" + budget + ":-1:4", "quillo.cell:" + budget + ":+3:4",
           "quillo.cell:" + budget + ":3:", "quillo.cell:nobody:3:4",
           "quillo.chart:" + budget + ":" + chart_id, "quillo.comment:" + budget + ":" + comment_id,
           "quillo.sheet:nobody", "quillo.range:" + budget + ":A1", "", "quillo.workbook:"}) {
    EXPECT_FALSE(resolve(refused)) << refused;
  }

  // The range moves with the selection to the other sheet.
  f.app.run(f.doc, switch_to_sheet, 1);
  f.app.grid.select_cell(0, 0);
  // The range resolves only while it is the current selection, so the old Budget range no longer
  // resolves.
  EXPECT_FALSE(resolve(range));
  const auto moved = resolve("quillo.range:" + second + ":A1");
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->title, "A1");
}

TEST_F(TreeFixture, ResourcePageHoldsTheWorkbookOnlyFromTheStart) {
  // With arguments (0, 4) the page holds only the workbook root, its children left out; (1, 4) and
  // (0, 0) give an empty page.
  const auto page = f.widget().action_resource(0, 4);
  ASSERT_EQ(page.resources.size(), 1u);
  EXPECT_EQ(page.resources[0].address, "quillo.workbook");
  EXPECT_TRUE(page.resources[0].children.empty());
  EXPECT_TRUE(f.widget().action_resource(1, 4).resources.empty());
  EXPECT_TRUE(f.widget().action_resource(0, 0).resources.empty());
}

TEST_F(TreeFixture, InvokingARangeCommandAppliesIt) {
  const auto roots = root_action_resource(f.app, f.doc);
  // The first child of Budget, which is the range node for the A1:B3 selection.
  const Resource& range = roots[0].children[0].children[0];
  ASSERT_TRUE(quillo_action_invocation(f.app.dispatch_state(), f.doc,
                                       invoked_action(range, "comment-selection")));
  f.app.refresh_after_change(f.doc);
  const auto rebuilt = root_action_resource(f.app, f.doc);
  const auto& children = rebuilt[0].children[0].children;
  // Three children before, plus the new thread; it is titled A1, the first cell of the selection.
  ASSERT_EQ(children.size(), 4u);
  const auto added = std::ranges::find_if(
      children, [&](const Resource& r) { return r.kind == "quillo.comment" && r.title == "A1"; });
  EXPECT_NE(added, children.end());
}

}  // namespace
}  // namespace quillo
