// The accessibility tree over real workbooks: its structure, the texts and flags of its nodes,
// and that the grid part describes only the window on screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/menu_commands.h"
#include "app_fixture.h"
#include "app_test_seam.h"
#include "doc/doc_sheets.h"
#include "grid/grid_editor.h"
#include "persist/persistence_workers.h"
#include "poll_fixture.h"
#include "runtime/base/one_shot.h"
#include "shell/toolbar_access.h"
#include "window_harness.h"

namespace quillo {
namespace {

using testing::WindowHarness;
using zarn::ui::a11y::access_key;
using zarn::ui::a11y::AccessNode;
using zarn::ui::a11y::Role;

// Roles are compared as integers, so the expectations below use the enum's numeric values.
int role(const AccessNode& node) {
  return static_cast<int>(node.role);
}

std::vector<std::string> names(const std::vector<AccessNode>& nodes) {
  std::vector<std::string> out;
  for (const auto& n : nodes) out.push_back(n.name);
  return out;
}

std::vector<std::string> ids(const std::vector<AccessNode>& nodes) {
  std::vector<std::string> out;
  for (const auto& n : nodes) out.push_back(n.id);
  return out;
}

// With no popup open, the root's children are the actions, the sheets, the worksheet, the cards
// and the status line, so the worksheet is at index 2.
const AccessNode& worksheet(const AccessNode& root) {
  return root.children.at(2);
}

// The cell node named `a1` among the worksheet's rows; fails the test when absent.
const AccessNode& cell(const AccessNode& root, std::string_view a1) {
  // Also scans the header row. Its nodes are not Cell nodes, so the role check skips them.
  for (const auto& row : worksheet(root).children) {
    for (const auto& c : row.children) {
      if (c.role == Role::Cell && c.name == a1) return c;
    }
  }
  ADD_FAILURE() << "no cell node " << a1;
  // Returning root after ADD_FAILURE gives the caller a reference to use, so the test goes on and
  // reports its other failures.
  return root;
}

const AccessNode& child_named(const AccessNode& parent, std::string_view name) {
  for (const auto& c : parent.children) {
    if (c.name == name) return c;
  }
  ADD_FAILURE() << "no child named " << name;
  // The parent is returned for the same reason as in cell.
  return parent;
}

// The screenshot sample (Budget with E2 active, and Sales) in a 1280 x 800 window, with its
// two charts and resolved comment thread.
struct SampleWindow {
  // An empty name list gives the harness no sheet names of its own. Screenshot mode is set before
  // the first poll of background work, the sample annotations are added after it, and the frame
  // lays out the window.
  WindowHarness h{std::initializer_list<std::string_view>{}};
  SampleWindow() {
    h.app.set_screenshot_only(true);
    h.widget().poll_background_work(h.state);
    h.app.add_sample_annotations(h.doc());
    h.frame();
  }
};

// Checks access_key against fixed values, then that the node found by id carries the key computed
// from that id.
TEST(AccessTree, KeysAreFnv1aOfTheIdAndAClosingFFByte) {
  // FNV-1a 64 of "\xff", "a\xff" and "quillo.toolbar.file\xff", from the published algorithm.
  EXPECT_EQ(access_key(""), 0xaf64724c8602eb6eull);
  EXPECT_EQ(access_key("a"), 0x089bc907b544c769ull);
  EXPECT_EQ(access_key("quillo.toolbar.file"), 0x83728de9509e8ce3ull);
  SampleWindow w;
  const AccessNode tree = w.h.widget().build_access_tree();
  const AccessNode* file = tree.find("quillo.toolbar.file");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->key, 0x83728de9509e8ce3ull);
}

TEST(AccessTree, SampleWorkbookStructure) {
  SampleWindow w;
  auto& h = w.h;
  const AccessNode root = h.widget().build_access_tree();
  // The root takes the name, description and focus of the whole spreadsheet widget.
  EXPECT_EQ(role(root), 36);
  EXPECT_EQ(root.name, "Spreadsheet");
  EXPECT_EQ(root.description, "Editable workbook with formula bar and sheet tabs");
  EXPECT_TRUE(root.focusable);
  // With no popup open: the four parts, then the status line named by its message.
  ASSERT_EQ(root.children.size(), 5u);
  EXPECT_EQ(names(root.children),
            (std::vector<std::string>{"Spreadsheet actions", "Sheets", "Budget",
                                      "Comments and charts", h.app.status()}));
  std::vector<int> roles;
  for (const auto& c : root.children) roles.push_back(role(c));
  EXPECT_EQ(roles, (std::vector<int>{4, 5, 10, 8, 40}));

  // The toolbar's buttons as laid out, then the toggle, the two fields and "Add sheet".
  const AccessNode& actions = root.children[0];
  // The expected ids follow the laid-out toolbar buttons, skipping any for which
  // toolbar_button_spec gives nothing. The four fixed nodes follow in tree order.
  std::vector<std::string> expected_ids;
  for (const auto& button : h.hits().toolbar_buttons) {
    if (const auto node = toolbar_button_spec(button)) expected_ids.push_back(node->id);
  }
  EXPECT_FALSE(expected_ids.empty());
  for (auto id : {"quillo.toolbar.formula-view", "quillo.name-box", "quillo.formula-bar",
                  "quillo.new-sheet"}) {
    expected_ids.push_back(id);
  }
  EXPECT_EQ(ids(actions.children), expected_ids);
  for (const auto& node : actions.children) {
    EXPECT_TRUE(node.focusable) << node.id;
    // The name box and formula bar share one role, and every other action node has another.
    EXPECT_EQ(role(node), node.id == "quillo.name-box" || node.id == "quillo.formula-bar" ? 25 : 17)
        << node.id;
  }
  const AccessNode& toggle = *root.find("quillo.toolbar.formula-view");
  EXPECT_EQ(toggle.name, "Show formulas");
  EXPECT_EQ(toggle.description,
            "Toggle calculated values and raw formulas; shortcut Control+Shift+F");
  EXPECT_EQ(toggle.bounds, h.rects().fx);
  const AccessNode& name_box = *root.find("quillo.name-box");
  EXPECT_EQ(name_box.description, "Go to a cell or range; shortcut Control+G");
  // E2 is active in the sample. The name box therefore shows its address, and the formula bar
  // shows E2's stored formula.
  EXPECT_EQ(name_box.value, "E2");
  EXPECT_EQ(name_box.bounds, h.rects().name_box);
  EXPECT_FALSE(name_box.focused);
  const AccessNode& bar = *root.find("quillo.formula-bar");
  EXPECT_EQ(bar.description, "Edit the active cell's value or formula");
  EXPECT_EQ(bar.value, "=SUM(B2:D2)");
  EXPECT_EQ(bar.bounds, h.rects().formula_text);
  EXPECT_FALSE(bar.focused);
  EXPECT_EQ(root.find("quillo.new-sheet")->name, "Add sheet");
  EXPECT_EQ(root.find("quillo.new-sheet")->bounds, h.rects().plus);

  // Tabs by the sheets' identities.
  const AccessNode& tabs = root.children[1];
  ASSERT_EQ(tabs.children.size(), 2u);
  // Each tab has the sheet's identity in its id, a one-based position out of 2, and the rect of
  // its hit area. Only the active sheet's tab is selected.
  for (std::size_t i = 0; i < 2; ++i) {
    const AccessNode& tab = tabs.children[i];
    EXPECT_EQ(role(tab), 6);
    EXPECT_EQ(tab.name, i == 0 ? "Budget" : "Sales");
    EXPECT_EQ(tab.id, "quillo.tab:" + *doc_sheet_identity(h.doc(), i));
    EXPECT_EQ(tab.selected, i == 0);
    EXPECT_EQ(tab.position, i + 1);
    EXPECT_EQ(tab.set_size, 2u);
    EXPECT_EQ(tab.bounds, h.hits().sheet_tabs.at(i).rect);
    EXPECT_TRUE(tab.focusable);
  }

  // The worksheet over the visible window.
  const auto& g = h.app.grid.geometry();
  const AccessNode& sheet = worksheet(root);
  // The description counts the used columns and rows, not only the visible ones, and names the
  // selected range.
  EXPECT_EQ(sheet.description,
            fmt::format("Worksheet; selected range E2; {} columns by {} rows; only the visible "
                        "grid window is announced",
                        g.used_columns(), g.used_rows()));
  EXPECT_EQ(sheet.value, "Active cell E2");
  EXPECT_EQ(sheet.bounds, g.viewport());
  EXPECT_TRUE(sheet.focusable);
  EXPECT_FALSE(sheet.busy);
  const AccessNode& headers = sheet.children.at(0);
  EXPECT_EQ(role(headers), 11);
  EXPECT_EQ(headers.name, "Column headers");
  // There is one header per visible column. Column E is the fifth header, so its position is 5,
  // and it carries no bounds.
  EXPECT_EQ(headers.children.size(), g.visible_column_range().size());
  const AccessNode& column_e = headers.children.at(4);
  EXPECT_EQ(role(column_e), 12);
  EXPECT_EQ(column_e.name, "Column E");
  EXPECT_EQ(column_e.value, "E");
  EXPECT_EQ(column_e.position, 5u);
  EXPECT_EQ(column_e.set_size, g.used_columns());
  EXPECT_FALSE(column_e.bounds);
  // The worksheet has one child per visible row, plus the header row at index 0, so child i is
  // named Row i. Row 2 is selected because E2 is.
  ASSERT_EQ(sheet.children.size(), g.visible_row_range().size() + 1);
  for (std::size_t i = 1; i < sheet.children.size(); ++i) {
    const AccessNode& row = sheet.children[i];
    EXPECT_EQ(row.name, fmt::format("Row {}", i));
    EXPECT_EQ(row.selected, i == 2) << row.name;
    EXPECT_EQ(row.position, i);
    EXPECT_EQ(row.set_size, g.used_rows());
    EXPECT_EQ(row.children.size(), headers.children.size());
  }
  const AccessNode& e2 = cell(root, "E2");
  EXPECT_EQ(e2.description, "Column E, row 2");
  // cell_rect takes zero-based column 4 and row 1, which is E2.
  EXPECT_EQ(e2.bounds, g.cell_rect(4, 1));
  EXPECT_EQ(e2.position, 5u);
  EXPECT_EQ(e2.set_size, g.used_columns());
  EXPECT_TRUE(e2.focused);
  EXPECT_TRUE(e2.selected);
  EXPECT_FALSE(cell(root, "D2").focused || cell(root, "D2").selected);

  // Cards: the charts, then the thread, each with its buttons.
  const AccessNode& cards = root.children[3];
  // Two charts and one comment thread give three cards.
  ASSERT_EQ(cards.children.size(), 3u);
  const AccessNode& spend = child_named(cards, "Quarterly spend chart");
  EXPECT_EQ(role(spend), 9);
  EXPECT_EQ(spend.description, "B2:E7; open, edit, or delete from the chart card");
  // The chart card itself has no id. Only its buttons do, each built as quillo.annotation:chart:,
  // the chart id, and a verb.
  EXPECT_EQ(spend.id, "");
  EXPECT_EQ(names(spend.children),
            (std::vector<std::string>{"Open chart range", "Edit chart", "Delete chart"}));
  EXPECT_EQ(spend.children[1].description, "Current value: Quarterly spend | column | B2:E7");
  const std::string chart_id = h.app.projection().charts().at(0).id;
  const AccessNode& first_chart = cards.children[0];
  EXPECT_EQ(ids(first_chart.children),
            (std::vector<std::string>{"quillo.annotation:chart:" + chart_id + ":open",
                                      "quillo.annotation:chart:" + chart_id + ":edit",
                                      "quillo.annotation:chart:" + chart_id + ":delete"}));
  EXPECT_EQ(child_named(cards, "Monthly trend chart").children[1].description,
            "Current value: Monthly trend | line | B2:D7");
  const AccessNode& thread = cards.children[2];
  EXPECT_EQ(thread.name, "Comment by Maya");
  // The thread description joins its text, its reply count and its state with "; ".
  EXPECT_EQ(thread.description,
            "Check the rent increase before sending this budget.; 1 replies; resolved");
  EXPECT_EQ(names(thread.children),
            (std::vector<std::string>{"Reply to comment", "Edit comment", "Open comment anchor",
                                      "Delete comment", "Reopen comment"}));
  const std::string base =
      "quillo.annotation:comment:" + h.app.projection().comments().at(0).id + ":";
  EXPECT_EQ(ids(thread.children),
            (std::vector<std::string>{base + "reply", base + "edit", base + "open", base + "delete",
                                      base + "toggle"}));
  EXPECT_EQ(thread.children[1].value, "Check the rent increase before sending this budget.");
  // Every card button is a focusable button whose key is the hash of its own id.
  for (const auto& card : cards.children) {
    for (const auto& button : card.children) {
      EXPECT_EQ(role(button), 17);
      EXPECT_TRUE(button.focusable);
      EXPECT_EQ(button.key, access_key(button.id));
    }
  }

  // The fields take focus with their editors.
  h.app.run(h.doc(), focus_name_box);
  // Focusing the name box and then starting an edit marks both fields focused in one tree. The
  // formula bar then shows the editor's text in place of the stored formula.
  begin_edit(h.app.grid, "=B2*2");
  const AccessNode focused = h.widget().build_access_tree();
  EXPECT_TRUE(focused.find("quillo.name-box")->focused);
  EXPECT_TRUE(focused.find("quillo.formula-bar")->focused);
  EXPECT_EQ(focused.find("quillo.formula-bar")->value, "=B2*2");
}

TEST(AccessTree, CellValuesShowTheInputBesideWhatIsShown) {
  struct Cell {
    std::string a1;
    std::optional<std::string> results;
    std::optional<std::string> formulas;
  };
  // In results view a cell's value is its shown text, with the raw input in parentheses when the
  // two differ. Formula view shows the raw input alone, and an empty cell has no value.
  const std::vector<Cell> cells = {
      {"A2", "Rent", "Rent"},
      {"B2", "$1,200.00 (input: 1200)", "1200"},
      {"E2", "$3,600.00 (input: =SUM(B2:D2))", "=SUM(B2:D2)"},
      {"B10", "OK (input: =IF(B7>B9,\"OVER\",\"OK\"))", "=IF(B7>B9,\"OVER\",\"OK\")"},
      {"B12", "18.00% (input: 0.18)", "0.18"},
      {"A8", std::nullopt, std::nullopt},
  };
  SampleWindow w;
  for (const bool formula_view : {false, true}) {
    SCOPED_TRACE(formula_view ? "formula view" : "results");
    // Formula view is toggled only before the second pass, so the first pass reads results.
    if (formula_view) w.h.app.run(w.h.doc(), toggle_formula_view);
    w.h.frame();
    const AccessNode root = w.h.widget().build_access_tree();
    EXPECT_EQ(root.find("quillo.toolbar.formula-view")->name,
              formula_view ? "Show calculated results" : "Show formulas");
    for (const Cell& c : cells) {
      EXPECT_EQ(cell(root, c.a1).value, formula_view ? c.formulas : c.results) << c.a1;
    }
  }
}

TEST(AccessTree, TypedFormulaNumberAndEmptyCells) {
  testing::AppFixture f;
  f.type({{0, 0, "=1+1"}, {0, 1, "42"}, {0, 3, "plain"}});
  for (const bool formula_view : {false, true}) {
    if (formula_view) f.app.run(f.doc, toggle_formula_view);
    const AccessNode root = f.widget().build_access_tree();
    // A1 shows its result with the formula as input. A2 and A4 show no suffix because the shown
    // text equals the input, and the empty A3 has no value.
    EXPECT_EQ(cell(root, "A1").value, formula_view ? "=1+1" : "2 (input: =1+1)");
    EXPECT_EQ(cell(root, "A2").value, "42");
    EXPECT_EQ(cell(root, "A3").value, std::nullopt);
    EXPECT_EQ(cell(root, "A4").value, "plain");
  }
}

// Before the first layout the viewport is empty: 8 columns and 24 rows around the active cell.
TEST(AccessTree, BeforeLayoutTheWindowSurroundsTheActiveCell) {
  struct Case {
    std::uint32_t col, row;
    std::string first, last;  // the window's corner cells
  };
  // With an empty viewport, the window is 8 columns by 24 rows around the active cell. At (0, 0)
  // it cannot extend left or up, so it is A1:H24. At column 20, row 100, which is U101, it is
  // Q89:X112: columns 16 to 23 and zero-based rows 88 to 111, putting U101 inside the window
  // rather than at a corner.
  for (const Case& c : {Case{0, 0, "A1", "H24"}, Case{20, 100, "Q89", "X112"}}) {
    testing::AppFixture f;
    f.app.grid.select_cell(c.col, c.row);
    const AccessNode root = f.widget().build_access_tree();
    const AccessNode& sheet = worksheet(root);
    // 25 children are the header row plus 24 rows.
    ASSERT_EQ(sheet.children.size(), 25u) << c.first;
    EXPECT_EQ(sheet.children[0].children.size(), 8u);
    EXPECT_EQ(sheet.children[1].children.front().name, c.first);
    EXPECT_EQ(sheet.children[24].children.back().name, c.last);
  }
}

// A sheet of 200,000 cells gives the tree of the window on screen, the same size as over a
// hundred cells, and follows the scroll.
TEST(AccessTree, OnlyTheVisibleWindowIsDescribed) {
  // The lambda takes itself as a parameter to recurse, since it cannot call itself by name.
  auto node_count = [](const AccessNode& node, auto& self) -> std::size_t {
    std::size_t n = 1;
    for (const auto& c : node.children) n += self(c, self);
    return n;
  };
  std::vector<std::size_t> sizes;
  for (const std::uint64_t cells : {100ull, 200000ull}) {
    WindowHarness h;
    CellMap<std::string> raw;
    CellMap<CellValue> values;
    for (std::uint64_t i = 0; i < cells; ++i) {
      // Cells go ten to a row, cell i at column i % 10 and row i / 10. The 200,000 cells therefore
      // fill 20,000 rows, which the used_rows check relies on.
      const CellCoord at{static_cast<std::uint32_t>(i % 10), static_cast<std::uint32_t>(i / 10)};
      // One digit each, so both sheets fit the same column widths.
      raw[at] = fmt::format("{}", at.row % 10);
      values[at] = CellValue::number(static_cast<double>(at.row % 10));
    }
    h.app.grid.set_sheet_data(std::move(raw), {}, std::move(values));
    h.app.grid.select_cell(3, 5);
    h.frame();
    const AccessNode root = h.widget().build_access_tree();
    sizes.push_back(node_count(worksheet(root), node_count));
    const auto& g = h.app.grid.geometry();
    EXPECT_EQ(worksheet(root).children.size(), g.visible_row_range().size() + 1);
    // D6 is column 3, row 5, and its digit is 5 % 10 = 5.
    EXPECT_EQ(cell(root, "D6").value, "5");
    if (cells == 200000) {
      EXPECT_GE(g.used_rows(), 20000u);
      // Selecting row index 15000, D15001, scrolls the window. D14995 is row index 14994, whose
      // digit is 4, and it must still be in the scrolled window without focus.
      h.app.grid.select_cell(3, 15000);
      h.frame();
      const AccessNode scrolled = h.widget().build_access_tree();
      EXPECT_EQ(worksheet(scrolled).children.at(1).name,
                fmt::format("Row {}", g.first_visible_row() + 1));
      EXPECT_EQ(cell(scrolled, "D14995").value, "4");
      EXPECT_TRUE(cell(scrolled, "D15001").focused);
      EXPECT_FALSE(cell(scrolled, "D14995").focused);
    }
  }
  // The same count over both sheets shows the tree's size depends on the window, not on the number
  // of cells.
  EXPECT_EQ(sizes[0], sizes[1]);
}

TEST(AccessTree, NoSheetAtTheActiveIndexGivesAWorksheet) {
  testing::AppFixture f({"Only"});
  // Setting active index 3 on a one-sheet workbook still yields a worksheet node named
  // "Worksheet", and the only tab is not selected.
  QuilloAppTestSeam::projection(f.app).set_active_sheet(3);
  const AccessNode root = f.widget().build_access_tree();
  EXPECT_EQ(worksheet(root).name, "Worksheet");
  ASSERT_EQ(root.children[1].children.size(), 1u);
  EXPECT_FALSE(root.children[1].children[0].selected);
}

TEST(AccessTree, TheWorksheetIsBusyWhileTheWorkbookLoads) {
  testing::PollFixture f;
  std::optional<zarn::base::OneShotSender<PersistenceResult>> sender;
  // The starter stands in for the load worker and keeps the sender, so the load stays pending
  // until the test drops the sender.
  QuilloAppTestSeam::persistence(f.app).use_load_worker_starter(
      [&](std::filesystem::path, std::uint64_t) -> std::expected<PersistenceReceiver, std::string> {
        auto channel = zarn::base::one_shot_channel<PersistenceResult>();
        sender.emplace(std::move(channel.sender));
        return std::move(channel.receiver);
      });
  auto busy = [&] { return worksheet(f.widget().build_access_tree()).busy; };
  EXPECT_FALSE(busy());  // no load has started
  f.poll();
  ASSERT_TRUE(f.app.persistence().load_started());
  EXPECT_TRUE(busy());
  sender.reset();  // the worker goes away; a blank workbook opens
  f.poll();
  ASSERT_TRUE(f.app.persistence().loaded());
  EXPECT_FALSE(busy());
  // After the load, the loading flag alone also marks the worksheet busy. It is cleared again
  // before the next fixture.
  f.app.set_loading(true);
  EXPECT_TRUE(busy());
  f.app.set_loading(false);

  // Screenshot runs load nothing: only the loading flag makes them busy.
  testing::PollFixture shot;
  // Screenshot mode starts no load on poll, so only the loading flag could make this worksheet
  // busy.
  shot.app.set_screenshot_only(true);
  shot.poll();
  EXPECT_FALSE(worksheet(shot.widget().build_access_tree()).busy);
}

}  // namespace
}  // namespace quillo
