/*
 * Exercises building command palette entries from a flattened action tree, and opening and using
 * the palette inside the app. Small helpers make FlatAction values whose handler always yields a
 * default EncodedAction, then read back ids and targets in order. palette_entries and
 * find_edit_flat_action are tested as plain functions on hand-built trees. The fixture then opens
 * the palette through the app's command on a two-sheet workbook and checks the listed entries, the
 * preset cell argument, that other popups close, and the invocation that a chosen entry leaves
 * behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/action_resources.h"
#include "app/command_palette_commands.h"
#include "app/palette_entries.h"
#include "app_fixture.h"
#include "app_test_seam.h"

namespace quillo {
namespace {

using testing::AppFixture;
using zarn::actions::ActionInput;
using zarn::actions::ActionSpec;
using zarn::actions::ActionTarget;
using zarn::actions::EncodedAction;
using zarn::actions::FlatAction;
using zarn::actions::OperationKind;
using zarn::ui::widget::command_palette::CommandEntry;

// Builds a View action named `name` on target `address`, with titles made by appending " title".
// The handler is a constant one, so these entries serve only for listing and matching.
FlatAction flat(std::string address, std::string name, std::optional<ActionInput> input = {}) {
  auto handler = zarn::actions::constant_handler(EncodedAction{});
  return FlatAction{
      ActionTarget{address, "test.kind", address + " title"},
      ActionSpec(name, name + " title", OperationKind::View, handler, std::move(input))};
}

// Keeps entry order, so comparisons check the order as well as the contents.
std::vector<std::string> ids_of(const std::vector<CommandEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& entry : entries) out.push_back(entry.id);
  return out;
}

// Used together with ids_of to check that each entry kept its own target after reordering.
std::vector<std::string> targets_of(const std::vector<CommandEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& entry : entries) out.push_back(entry.target);
  return out;
}

// Two go-to-cell entries (under s and t) and two commands entries (under w and t) are mixed into
// the tree, so the order and dropping rules both show.
TEST(PaletteEntries, MovesGoToCellFirstKeepsTreeOrderAndDropsCommands) {
  const std::vector<FlatAction> tree{
      flat("w", "zeta"), flat("w", "commands"),   flat("w", "alpha"),   flat("s", "go-to-cell"),
      flat("s", "mid"),  flat("t", "go-to-cell"), flat("t", "commands")};
  // The cell name is only used for go-to-cell arguments, which these entries lack.
  const auto entries = palette_entries(tree, "C7");
  // Not sorted by title: the tree's own order survives behind every "go-to-cell".
  EXPECT_EQ(ids_of(entries),
            (std::vector<std::string>{"go-to-cell", "go-to-cell", "zeta", "alpha", "mid"}));
  // Traced: the go-to-cell entries come first in tree order (s, then t), followed by zeta and
  // alpha from w and mid from s. The commands entries under w and t are gone.
  EXPECT_EQ(targets_of(entries), (std::vector<std::string>{"s", "t", "w", "w", "s"}));
}

// One go-to-cell entry brings its own input and one has none. A third, unrelated command shows
// that the preset is limited to go-to-cell.
TEST(PaletteEntries, GoToCellArgumentHoldsTheActiveCellName) {
  const std::vector<FlatAction> tree{
      flat("w", "go-to-cell", ActionInput{"cell", "Cell reference", "e.g. B12"}),
      flat("s", "go-to-cell"),  // no input of its own: the argument is created
      flat("w", "rename", ActionInput{"name", "Name", ""})};
  // Each go-to-cell entry comes first, so entries 0 and 1 are the two go-to-cell entries and entry
  // 2 is rename.
  const auto entries = palette_entries(tree, "AB12");
  ASSERT_EQ(entries.size(), 3u);
  ASSERT_TRUE(entries[0].argument);
  // The input's own name and label survive; only its text is replaced by the active cell.
  EXPECT_EQ(entries[0].argument->name, "cell");
  EXPECT_EQ(entries[0].argument->label, "Cell reference");
  EXPECT_EQ(entries[0].argument->text, "AB12");
  ASSERT_TRUE(entries[1].argument);
  EXPECT_EQ(entries[1].argument->text, "AB12");
  // Other commands' arguments are left without a preset.
  ASSERT_TRUE(entries[2].argument);
  EXPECT_EQ(entries[2].argument->text, std::nullopt);
}

// An empty tree leaves nothing to move or drop.
TEST(PaletteEntries, EmptyTreeGivesNoEntries) {
  EXPECT_TRUE(palette_entries({}, "A1").empty());
}

// Near misses on both keys: a longer address ("chart/1x"), a shorter one ("chart/"), a different
// case ("Edit") and a longer name ("edit-x"). Only an exact address and the exact name "edit" may
// match.
TEST(FindEditFlatAction, MatchesAddressExactlyAndNameExactly) {
  const std::vector<FlatAction> tree{flat("chart/1", "delete"), flat("chart/1x", "edit"),
                                     flat("chart/", "edit"),    flat("chart/1", "Edit"),
                                     flat("chart/1", "edit-x"), flat("chart/1", "edit"),
                                     flat("chart/2", "edit")};
  struct Case {
    std::string address;
    std::optional<std::string> target;  // of the first match
  };
  // "chart" is a prefix of real addresses but still finds nothing, and neither does an empty
  // address.
  for (const auto& c : std::vector<Case>{{"chart/1", "chart/1"},
                                         {"chart/2", "chart/2"},
                                         {"chart", std::nullopt},
                                         {"chart/3", std::nullopt},
                                         {"", std::nullopt}}) {
    const auto found = find_edit_flat_action(tree, c.address);
    // Presence has to agree with the expectation before the target is read; the address is printed
    // so a failing case can be identified.
    ASSERT_EQ(found.has_value(), c.target.has_value()) << c.address;
    if (!found) continue;
    EXPECT_EQ(found->target.address, *c.target);
    EXPECT_EQ(found->name(), "edit");
  }
}

// Two entries with the same address and name, told apart only by their input's name.
TEST(FindEditFlatAction, ReturnsTheFirstOfSeveral) {
  std::vector<FlatAction> tree{flat("a", "edit", ActionInput{"first", "", ""}),
                               flat("a", "edit", ActionInput{"second", "", ""})};
  const auto found = find_edit_flat_action(tree, "a");
  ASSERT_TRUE(found && found->action.input());
  EXPECT_EQ(found->action.input()->name, "first");
}

// A workbook with two sheets, so sheet-level actions exist alongside workbook ones.
struct OpenPaletteFixture : ::testing::Test {
  AppFixture f{std::initializer_list<std::string_view>{"Budget", "Other"}};
};

TEST_F(OpenPaletteFixture, ListsTheWholeTreeGoToCellFirstWithoutCommands) {
  // Column then row, both zero-based: column 2 is C and row 4 is 5.
  f.app.grid.select_cell(2, 4);  // C5
  // Clearing the flags first means needs_redraw can only come from opening the palette.
  f.widget().clear_redraw_flags();
  f.app.run(f.doc, open_command_palette);

  ASSERT_TRUE(f.app.palette.is_open());
  EXPECT_TRUE(f.widget().needs_redraw());
  const auto& entries = f.app.palette.entries();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.front().id, "go-to-cell");
  ASSERT_TRUE(entries.front().argument);
  EXPECT_EQ(entries.front().argument->text, "C5");

  // The rest is the flattened tree in order, less the two entries handled above.
  std::vector<std::string> expected;
  // The expected list is rebuilt from the same tree source the app uses, so the test follows the
  // tree instead of a fixed list.
  for (const auto& entry : zarn::actions::flatten(
           build_resource_tree(selection_actions(f.app.grid, f.app.projection()), f.doc))) {
    if (entry.name() != "go-to-cell" && entry.name() != "commands") {
      expected.push_back(entry.target.address + " " + entry.name());
    }
  }
  std::vector<std::string> listed;
  // Index 0 is the go-to-cell entry already checked above.
  for (std::size_t i = 1; i < entries.size(); ++i) {
    EXPECT_NE(entries[i].id, "commands");
    listed.push_back(entries[i].target + " " + entries[i].id);
  }
  EXPECT_EQ(listed, expected);
  // Sheets' own actions are offered too, not only the workbook's.
  EXPECT_TRUE(std::ranges::any_of(entries, [&](const CommandEntry& e) {
    // Some entry has to target the resource of the sheet at index 1.
    return e.target == sheet_resource_id(f.app.projection().projected_sheet_id_at(1));
  }));
}

// Reopening after a selection change must replace the previous entries and clear the query.
TEST_F(OpenPaletteFixture, ReopeningRebuildsForTheCurrentSelection) {
  f.app.run(f.doc, open_command_palette);
  const auto first_count = f.app.palette.entries().size();
  f.app.palette.close();

  // Column 27 is AB (A to Z are 0 to 25, AA is 26) and row 99 is 100.
  f.app.grid.select_cell(27, 99);  // AB100
  f.app.run(f.doc, open_command_palette);
  // An equal count shows the entries were rebuilt, not appended to the earlier list.
  EXPECT_EQ(f.app.palette.entries().size(), first_count);  // replaced, not appended
  EXPECT_EQ(f.app.palette.entries().front().argument->text, "AB100");
  EXPECT_TRUE(f.app.palette.query().empty());
}

TEST_F(OpenPaletteFixture, ClosesTheOtherPopups) {
  // Each opener opens a different popup kind. The name box is opened as well on every round, so
  // each round starts with two popups open.
  const std::function<void(ShellPopups&)> openers[] = {
      [](ShellPopups& p) { p.open_tab_menu(1); },
      [](ShellPopups& p) { p.open_menu(ToolbarMenu::Format); },
      [](ShellPopups& p) { p.open_settings(); },
  };
  for (const auto& open : openers) {
    open(QuilloAppTestSeam::popups(f.app));
    QuilloAppTestSeam::popups(f.app).name_box().emplace("A1", nullptr, "name-box");
    f.app.run(f.doc, open_command_palette);
    EXPECT_FALSE(f.app.popups().tab_menu());
    EXPECT_EQ(f.app.popups().open_menu(), ToolbarMenu::None);
    EXPECT_FALSE(f.app.popups().settings_open());
    // The tab rename editor is never opened here; it is checked so that no popup survives opening
    // the palette.
    EXPECT_FALSE(f.app.popups().tab_rename());
    EXPECT_FALSE(f.app.popups().name_box());
  }
}

// Column 1, row 2 is B3.
TEST_F(OpenPaletteFixture, ChosenGoToCellRunsWithThePresetName) {
  f.app.grid.select_cell(1, 2);  // B3
  f.app.run(f.doc, open_command_palette);
  // The first activation on go-to-cell enters argument mode with the cell name preset, instead of
  // running the command.
  f.app.palette.activate_selected();  // go-to-cell: into its argument
  ASSERT_TRUE(f.app.palette.in_argument_mode());
  EXPECT_EQ(f.app.palette.argument_text(), "B3");
  // The second activation confirms the argument. It leaves a pending invocation on the widget and
  // closes the palette.
  f.app.palette.activate_selected();
  const auto invocation = f.widget().take_pending_invocation();
  ASSERT_TRUE(invocation);
  EXPECT_EQ(invocation->entry.id, "go-to-cell");
  EXPECT_EQ(invocation->argument, "B3");
  EXPECT_TRUE(invocation->encoded_action());
  EXPECT_FALSE(f.app.palette.is_open());
}

}  // namespace
}  // namespace quillo
