// Activation by accessible id against a real document: every element the tree offers, and the
// ids and activation kinds that must be turned away, each with the state it leaves.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "actions/action_specs.h"
#include "app/annotation_commands.h"
#include "doc/doc_charts.h"
#include "doc/doc_comments.h"
#include "doc/doc_containers.h"
#include "doc/doc_sheets.h"
#include "grid/grid_editor.h"
#include "window_harness.h"

namespace quillo {
namespace {

using testing::WindowHarness;
using zarn::ui::a11y::ActivationKind;

// Default and Press are the kinds the widget acts on. The Focus and ScrollIntoView cases below all
// expect the activation to be turned away.
constexpr ActivationKind kDefault = ActivationKind::Default;
constexpr ActivationKind kPress = ActivationKind::Press;
constexpr ActivationKind kFocus = ActivationKind::Focus;
constexpr ActivationKind kScroll = ActivationKind::ScrollIntoView;

// Two sheets; on the first, 1, 2, 3 in B1:B3 with B4 active, a line chart over C3:E9, an open
// thread on B2:C2 and a resolved one on D5.
struct Scene {
  // The harness opens sheets named Data and Notes. The string fields hold the ids read back from
  // the actions the constructor builds, for expand to substitute into case ids.
  WindowHarness h{"Data", "Notes"};
  std::string chart;
  std::string open_thread;
  std::string resolved_thread;
  std::string notes;

  // Each action is built before it is dispatched so its id can be read first. The refresh lets the
  // app see the new chart and threads. select_cell(1, 3) makes B4 active, since column and row are
  // zero-based.
  Scene() {
    const std::string data = h.app.projection().projected_sheet_id_at(0);
    notes = h.app.projection().projected_sheet_id_at(1);
    for (std::uint32_t row = 0; row < 3; ++row) {
      // Column 1, rows 0 to 2, receive the texts 1, 2 and 3. That is the B1:B3 range autosum later
      // sums into B4.
      h.dispatch(new_set_cell_action(0, data, 1, row, fmt::format("{}", row + 1), std::nullopt));
    }
    const QuilloAction put_chart =
        new_put_chart_action(0, data, "Sales", ChartKind::Line, 2, 2, 4, 8);
    chart = put_chart.get_if<QuilloAction::PutChart>()->chart_id;
    // Columns 1 to 2 on row 1 give the open thread's anchor B2:C2. The resolved thread anchors on
    // the single cell at column 3, row 4, which is D5.
    const QuilloAction open = new_put_comment_action(0, data, 1, 1, 2, 1, "Ann", "Check");
    open_thread = open.get_if<QuilloAction::PutComment>()->comment_id;
    const QuilloAction resolved = new_put_comment_action(0, data, 3, 4, 3, 4, "Bo", "Done");
    resolved_thread = resolved.get_if<QuilloAction::PutComment>()->comment_id;
    for (const QuilloAction& action : {put_chart, open, resolved}) h.dispatch(action);
    // Resolving goes through a separate action after the thread exists, so the snapshot lists it
    // as resolved=1 with no replies.
    h.dispatch(QuilloAction::SetCommentResolved{0, data, resolved_thread, true});
    h.app.refresh_after_change(h.doc());
    h.app.grid.select_cell(1, 3);
    h.frame();
  }

  // Replaces the first occurrence of each placeholder; an id without one comes back unchanged. For
  // example, "quillo.tab:{notes}" becomes "quillo.tab:" followed by the Notes sheet's identity.
  std::string expand(std::string id) const {
    auto replace = [&](std::string_view mark, const std::string& with) {
      if (const auto at = id.find(mark); at != std::string::npos) id.replace(at, mark.size(), with);
    };
    replace("{chart}", chart);
    replace("{open}", open_thread);
    replace("{resolved}", resolved_thread);
    replace("{notes}", notes);
    return id;
  }
};

// What an activation may change, written out so a failure shows the difference.
struct Snapshot {
  std::vector<std::string> sheets;
  std::size_t active_sheet = 0;
  std::vector<std::string> charts;   // on the first sheet
  std::vector<std::string> threads;  // on the first sheet: "{id} replies={n} resolved={0|1}"
  std::string b4;
  ToolbarMenu menu = ToolbarMenu::None;
  bool settings = false;
  bool name_box = false;
  std::string editor = "closed";
  bool formula_view = false;
  std::string palette = "closed";
  std::string selection;
  std::string status;

  // Reads each watched field from the document and the app. When the editor is absent or the
  // palette is closed, the default text "closed" stays, so a case that opens one must write the
  // text this function would produce.
  static Snapshot of(WindowHarness& h) {
    Snapshot s;
    s.sheets = doc_sheet_names(h.doc());
    s.active_sheet = h.app.projection().active_sheet();
    for (const auto& chart : doc_read_charts(h.doc(), 0)) s.charts.push_back(chart.id);
    for (const auto& t : doc_read_comments(h.doc(), 0)) {
      // Each thread becomes one line of the form "id replies=n resolved=0|1". This lets a single
      // string hold the reply count and the flag.
      s.threads.push_back(thread_text(t.id, t.replies.size(), t.resolved));
    }
    s.b4 = h.stored(1, 3);
    s.menu = h.app.popups().open_menu();
    s.settings = h.app.popups().settings_open();
    s.name_box = h.app.popups().name_box().has_value();
    if (h.app.grid.editor() != nullptr) s.editor = "open: " + active_cell_text(h.app.grid);
    s.formula_view = h.app.grid.formula_view();
    if (h.app.palette.is_open()) s.palette = "argument: " + h.app.palette.argument_text();
    s.selection = h.selection();
    s.status = h.app.status();
    return s;
  }

  static std::string thread_text(std::string_view id, std::size_t replies, bool resolved) {
    return fmt::format("{} replies={} resolved={}", id, replies, resolved ? 1 : 0);
  }

  // Joins every field into one multi-line string. Comparing two such strings shows exactly which
  // fields differ when a case fails.
  std::string text() const {
    return fmt::format(
        "sheets={} active={}\ncharts={}\nthreads={}\nB4={}\nmenu={} settings={} name_box={}\n"
        "editor={} formula_view={} palette={}\nselection={}\nstatus={}",
        fmt::join(sheets, ","), active_sheet, fmt::join(charts, ","), fmt::join(threads, ","), b4,
        static_cast<int>(menu), settings, name_box, editor, formula_view, palette, selection,
        status);
  }
};

// handled is the return value each activation must give. change edits the snapshot taken before
// activating, and a null change expects no difference at all.
struct Case {
  std::string id;  // with {chart}, {open}, {resolved} or {notes} standing for the scene's ids
  ActivationKind kind;
  bool handled;
  // Turns the state before into the state the activation must leave; none changes nothing.
  std::function<void(Snapshot&, const Scene&)> change;
  // The activation is repeated on the same scene. With 2 on the File menu, the first opens it and
  // the second closes it, so the expected state is the original.
  int times = 1;
};

// Rewrites the line of the thread whose text starts with id. Each line starts with its thread id,
// so the prefix picks out the thread.
void set_thread(Snapshot& s, std::string_view id, std::size_t replies, bool resolved) {
  for (auto& t : s.threads) {
    if (t.starts_with(id)) t = Snapshot::thread_text(id, replies, resolved);
  }
}

// Removes the entries that begin with id, as the activation's delete removes that chart or thread
// from the first sheet.
void drop(std::vector<std::string>& list, std::string_view id) {
  std::erase_if(list, [&](const std::string& entry) { return entry.starts_with(id); });
}

// Every case runs on a fresh scene and compares the whole snapshot, so an activation that changes
// anything besides its expected fields fails.
TEST(AccessActivation, IdsAndKindsLeaveTheirState) {
  const std::vector<Case> cases = {
      // Toolbar menus open, and close when activated again; either activation kind.
      {"quillo.toolbar.file", kDefault, true,
       [](Snapshot& s, const Scene&) { s.menu = ToolbarMenu::File; }},
      {"quillo.toolbar.file", kDefault, true, nullptr, 2},
      {"quillo.toolbar.file", kPress, true,
       [](Snapshot& s, const Scene&) { s.menu = ToolbarMenu::File; }},
      {"quillo.toolbar.format", kDefault, true,
       [](Snapshot& s, const Scene&) { s.menu = ToolbarMenu::Format; }},
      {"quillo.toolbar.more", kPress, true,
       [](Snapshot& s, const Scene&) { s.menu = ToolbarMenu::More; }},
      {"quillo.toolbar.autosum", kDefault, true,
       [](Snapshot& s, const Scene&) {
         // Autosum on B4 sums the numbers above it, B1:B3, stores the formula in B4 and reports
         // what it inserted.
         s.b4 = "=SUM(B1:B3)";
         s.status = "Inserted =SUM(B1:B3)";
       }},
      {"quillo.toolbar.settings", kDefault, true,
       [](Snapshot& s, const Scene&) { s.settings = true; }},
      {"quillo.toolbar.formula-view", kDefault, true,
       [](Snapshot& s, const Scene&) {
         // Formula view is turned on and announced in the status line. Nothing in the document
         // changes.
         s.formula_view = true;
         s.status = "Showing formulas";
       }},
      {"quillo.name-box", kDefault, true, [](Snapshot& s, const Scene&) { s.name_box = true; }},
      {"quillo.formula-bar", kPress, true, [](Snapshot& s, const Scene&) { s.editor = "open: "; }},
      {"quillo.new-sheet", kDefault, true,
       [](Snapshot& s, const Scene&) {
         // The new sheet is named by its position as the third sheet, becomes active, and starts
         // with A1 selected.
         s.sheets.push_back("Sheet3");
         s.active_sheet = 2;
         s.selection = "A1";
         s.status = "Added sheet";
       }},
      // Tabs by identity, with either kind; an identity naming no sheet is not handled.
      {"quillo.tab:{notes}", kDefault, true,
       [](Snapshot& s, const Scene&) {
         // A tab id activates the sheet with that identity, here index 1. It resets the selection
         // to A1 and names the sheet in the status line.
         s.active_sheet = 1;
         s.selection = "A1";
         s.status = "Sheet: Notes";
       }},
      {"quillo.tab:{notes}", kPress, true,
       [](Snapshot& s, const Scene&) {
         s.active_sheet = 1;
         s.selection = "A1";
         s.status = "Sheet: Notes";
       }},
      {"quillo.tab:", kDefault, false, nullptr},
      {"quillo.tab:{chart}", kDefault, false, nullptr},
      // Card buttons, default activation only.
      {"quillo.annotation:chart:{chart}:open", kDefault, true,
       [](Snapshot& s, const Scene&) {
         // Open on the chart selects its anchor, the top-left cell C3 of C3:E9.
         s.selection = "C3";
         s.status = "Opened C3";
       }},
      {"quillo.annotation:chart:{chart}:edit", kDefault, true,
       [](Snapshot& s, const Scene&) {
         // Edit fills the palette with title, kind and range joined by " | ", and describes those
         // three parts in the status line.
         s.palette = "argument: Sales | line | C3:E9";
         s.status = "Edit chart: title | type | source range";
       }},
      {"quillo.annotation:chart:{chart}:delete", kDefault, true,
       [](Snapshot& s, const Scene& scene) {
         // Delete removes the chart from the first sheet and reports it.
         drop(s.charts, scene.chart);
         s.status = "Deleted chart";
       }},
      {"quillo.annotation:comment:{open}:open", kDefault, true,
       [](Snapshot& s, const Scene&) {
         // Open on the thread selects B2, the top-left cell of its anchor B2:C2.
         s.selection = "B2";
         s.status = "Opened B2";
       }},
      {"quillo.annotation:comment:{open}:reply", kDefault, true,
       [](Snapshot& s, const Scene& scene) {
         // Reply adds one reply to the open thread and leaves its resolved flag unset.
         set_thread(s, scene.open_thread, 1, false);
         s.status = "Replied to comment";
       }},
      {"quillo.annotation:comment:{open}:edit", kDefault, true,
       [](Snapshot& s, const Scene&) {
         // Edit fills the palette with the thread's text, "Check".
         s.palette = "argument: Check";
         s.status = "Editing comment";
       }},
      {"quillo.annotation:comment:{open}:delete", kDefault, true,
       [](Snapshot& s, const Scene& scene) {
         drop(s.threads, scene.open_thread);
         s.status = "Deleted comment";
       }},
      {"quillo.annotation:comment:{open}:toggle", kDefault, true,
       [](Snapshot& s, const Scene& scene) {
         // Toggle on the open thread resolves it without adding a reply.
         set_thread(s, scene.open_thread, 0, true);
         s.status = "Resolved comment";
       }},
      {"quillo.annotation:comment:{resolved}:toggle", kDefault, true,
       [](Snapshot& s, const Scene& scene) {
         // Toggle on the resolved thread reopens it, so the same verb flips the flag either way.
         set_thread(s, scene.resolved_thread, 0, false);
         s.status = "Reopened comment";
       }},
      // Card buttons with the second kind, or with too few or too many parts.
      {"quillo.annotation:chart:{chart}:delete", kPress, false, nullptr},
      {"quillo.annotation:comment:{open}:toggle", kPress, false, nullptr},
      {"quillo.annotation:chart:{chart}", kDefault, false, nullptr},
      {"quillo.annotation:chart:{chart}:delete:now", kDefault, false, nullptr},
      {"quillo.annotation:", kDefault, false, nullptr},
      // Kinds and verbs that do not go together, and annotations that are not there.
      {"quillo.annotation:chart:{open}:open", kDefault, false, nullptr},
      {"quillo.annotation:comment:{chart}:delete", kDefault, false, nullptr},
      {"quillo.annotation:chart:{chart}:reply", kDefault, false, nullptr},
      {"quillo.annotation:comment:{open}:toggle2", kDefault, false, nullptr},
      {"quillo.annotation:sheet:{notes}:open", kDefault, false, nullptr},
      {"quillo.annotation:chart:00000000-0000-4000-8000-000000000000:delete", kDefault, false,
       nullptr},
      // Elements without an activation, unknown ids, and the bridge's other kinds.
      {"", kDefault, false, nullptr},
      {"quillo.cell:B4", kDefault, false, nullptr},
      {"quillo.toolbar", kDefault, false, nullptr},
      {"quillo.toolbar.file ", kDefault, false, nullptr},
      {"QUILLO.TOOLBAR.FILE", kDefault, false, nullptr},
      {"quillo.toolbar.file", kFocus, false, nullptr},
      {"quillo.new-sheet", kScroll, false, nullptr},
      {"quillo.tab:{notes}", kFocus, false, nullptr},
      {"quillo.annotation:chart:{chart}:delete", kScroll, false, nullptr},
  };

  // A fresh scene per case keeps state from an earlier activation out of the next one. The
  // expected snapshot is taken before activating, and the check follows a frame.
  for (const Case& c : cases) {
    Scene scene;
    const std::string id = scene.expand(c.id);
    SCOPED_TRACE(fmt::format("{} kind {} x{}", id, static_cast<int>(c.kind), c.times));
    Snapshot expected = Snapshot::of(scene.h);
    if (c.change) c.change(expected, scene);
    for (int i = 0; i < c.times; ++i) {
      // Each repetition of a case must return the same handled value.
      EXPECT_EQ(scene.h.widget().activate_access_id(id, c.kind, scene.h.state), c.handled);
    }
    scene.h.frame();
    EXPECT_EQ(Snapshot::of(scene.h).text(), expected.text());
  }
}

// Activates through the base Widget reference. This shows the entry point reaches the app and
// writes to the document the harness lends it.
TEST(AccessActivation, TheWidgetEntryActsOnTheLentDocument) {
  Scene scene;
  zarn::ui::widget::Widget& widget = scene.h.app;
  EXPECT_TRUE(widget.activate_access_id(scene.expand("quillo.annotation:chart:{chart}:delete"),
                                        kDefault, scene.h.state));
  EXPECT_TRUE(doc_read_charts(scene.h.doc(), 0).empty());
  EXPECT_FALSE(widget.activate_access_id("quillo.nothing", kDefault, scene.h.state));
}

// A command recorded before another change removed its annotation: the refusal is shown and
// the document is left alone.
TEST(AccessActivation, StaleCardCommandsAreRefusedNotReportedDone) {
  // Each command is captured while its annotation still exists. Both the chart and the open thread
  // are then deleted before the command runs.
  struct Stale {
    std::function<AnnotationCommand(const Scene&)> command;
    std::string status;
  };
  const std::vector<Stale> cases = {
      {[](const Scene& s) { return annotation::DeleteChart{s.chart}; },
       "Delete chart refused: chart no longer exists"},
      {[](const Scene& s) { return annotation::EditChart{s.chart}; }, "Chart no longer exists"},
      {[](const Scene& s) { return annotation::ReplyToComment{s.open_thread}; },
       "Reply refused: comment thread no longer exists"},
      {[](const Scene& s) {
         return annotation::SetCommentResolved{s.open_thread, true};
       },
       "Resolve comment refused: comment thread no longer exists"},
      {[](const Scene& s) { return annotation::DeleteComment{s.open_thread}; },
       "Delete comment refused: comment thread no longer exists"},
      {[](const Scene& s) { return annotation::EditComment{s.open_thread}; },
       "Comment no longer exists"},
  };
  for (const Stale& c : cases) {
    SCOPED_TRACE(c.status);
    Scene scene;
    const AnnotationCommand command = c.command(scene);
    const std::string data = scene.h.app.projection().projected_sheet_id_at(0);
    scene.h.dispatch(QuilloAction::DeleteChart{0, data, scene.chart});
    scene.h.dispatch(QuilloAction::DeleteComment{0, data, scene.open_thread});
    scene.h.app.refresh_after_change(scene.h.doc());
    // An open editor holding typed text lets the test check that a refused command keeps the
    // editor and its text, and does not open the palette.
    begin_edit(scene.h.app.grid, "typed");
    // The heads are taken after the deletions, so any write by the stale command would show as a
    // change.
    const auto heads = scene.h.doc().heads();

    scene.h.app.run(scene.h.doc(), handle_annotation_action, command);
    EXPECT_EQ(scene.h.app.status(), c.status);
    EXPECT_EQ(scene.h.doc().heads(), heads);
    EXPECT_FALSE(scene.h.app.palette.is_open());
    ASSERT_NE(scene.h.app.grid.editor(), nullptr);
    EXPECT_EQ(scene.h.app.grid.editor()->text(), "typed");
  }
}

// An entry of the sheet list that is not a sheet has no identity. It gets no tab id, and the
// sheets after it keep their own ids, annotations and actions.
TEST(AccessActivation, ASheetWithoutIdentityShiftsNoOtherSheet) {
  // Two sheets, One and Three, before a stray entry is put between them.
  WindowHarness h{"One", "Three"};
  (void)h.doc().insert(*doc_lookup_sheets_list(h.doc()), 1, std::string("stray"));
  h.doc().commit();
  h.app.refresh_after_change(h.doc());
  const auto three = doc_sheet_identity(h.doc(), 2);
  ASSERT_TRUE(three.has_value());
  // The stray entry gets an empty id. Index 2 keeps the identity of the sheet stored there instead
  // of taking a neighbour's.
  EXPECT_EQ(h.app.projection().projected_sheet_id_at(1), "");
  EXPECT_EQ(h.app.projection().projected_sheet_id_at(2), *three);

  h.frame();
  const auto tree = h.widget().build_access_tree();
  // The root's second child is the sheets group. Its three tabs include one for the stray entry,
  // named Sheet2 by position and with an empty id.
  const auto& tabs = tree.children.at(1).children;
  ASSERT_EQ(tabs.size(), 3u);
  EXPECT_EQ(tabs[1].name, "Sheet2");
  EXPECT_EQ(tabs[1].id, "");
  EXPECT_EQ(tabs[2].id, "quillo.tab:" + *three);
  // An empty tab identity is refused, so the stray tab can't be activated by id and the active
  // sheet stays at 0.
  EXPECT_FALSE(h.widget().activate_access_id("quillo.tab:", kDefault, h.state));
  EXPECT_EQ(h.app.projection().active_sheet(), 0u);
  ASSERT_TRUE(h.widget().activate_access_id(tabs[2].id, kDefault, h.state));
  EXPECT_EQ(h.app.projection().active_sheet(), 2u);
  EXPECT_EQ(h.app.status(), "Sheet: Three");

  // The active sheet's chart is put, edited and deleted under its own identity.
  const QuilloAction put = new_put_chart_action(2, *three, "Third", ChartKind::Column, 0, 0, 1, 1);
  h.dispatch(put);
  h.app.refresh_after_change(h.doc());
  const std::string base =
      "quillo.annotation:chart:" + put.get_if<QuilloAction::PutChart>()->chart_id;
  ASSERT_TRUE(h.widget().activate_access_id(base + ":edit", kDefault, h.state));
  EXPECT_EQ(h.app.status(), "Edit chart: title | type | source range");
  // The palette shows the title, the kind in lower case, and the range A1:B2.
  EXPECT_EQ(h.app.palette.argument_text(), "Third | column | A1:B2");
  h.app.palette.close();
  ASSERT_TRUE(h.widget().activate_access_id(base + ":delete", kDefault, h.state));
  EXPECT_EQ(h.app.status(), "Deleted chart");
  // The delete is checked on sheet index 2, where the chart was put.
  EXPECT_TRUE(doc_read_charts(h.doc(), 2).empty());
}

// The card's "Open" selects the anchor cell even when it is empty; the palette's reveal of the
// same cell, which only goes to cells that hold something, fails.
TEST(AccessActivation, OpeningAnAnchorOnAnEmptyCellSelectsIt) {
  // C3 holds no value in the scene, yet the card's Open selects it.
  Scene scene;
  ASSERT_TRUE(scene.h.widget().activate_access_id(
      scene.expand("quillo.annotation:chart:{chart}:open"), kDefault, scene.h.state));
  EXPECT_EQ(scene.h.selection(), "C3");
  EXPECT_EQ(scene.h.app.status(), "Opened C3");

  const std::string data = scene.h.app.projection().projected_sheet_id_at(0);
  // RevealCell for column 2, row 2 is the same C3, run as a View operation from its encoded
  // payload. On the empty cell it fails with "cell no longer exists".
  const auto revealed = scene.h.widget().try_run_operation(
      {zarn::actions::OperationKind::View, "quillo.operation",
       encode_quillo_operation_payload(QuilloOperation::RevealCell{data, 2, 2}).payload},
      scene.h.state);
  ASSERT_FALSE(revealed.has_value());
  EXPECT_EQ(revealed.error(), "cell no longer exists");
}

}  // namespace
}  // namespace quillo
