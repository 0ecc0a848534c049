/*
 * Drives a CommandPalette through events and direct calls. Entries are pushed in order, open shows
 * them as rows, and a query filters those rows. Arrow keys move a cursor over the rows, and Enter
 * or activate_selected either queues an invocation or, for an entry with an argument, first
 * switches to an argument editor. take_pending_invocation hands the queued result over once.
 * Geometry comes from set_rect and the kHeaderHeight, kPadding and kRowHeight constants, which
 * row_at uses to map points to rows.
 */
#include "runtime/ui/command_palette.h"

#include <gtest/gtest.h>

namespace zarn::ui::widget::command_palette {
namespace {

using event::Event;
using event::Modifiers;
using event::NamedKey;

const Modifiers kNone{};

// Only id, title and subtitle vary between entries; the other fields take fixed values.
CommandEntry entry(std::string id, std::string title, std::string subtitle = "Action") {
  return CommandEntry{std::move(id),     std::move(title), std::move(subtitle),
                      "quillo.workbook", std::nullopt,     false};
}

std::vector<std::string> row_ids(const CommandPalette& p) {
  std::vector<std::string> ids;
  // rows() holds indices into entries() in display order, so the helper turns the visible rows
  // back into ids.
  for (std::size_t i : p.rows()) ids.push_back(p.entries()[i].id);
  return ids;
}

class PaletteTest : public ::testing::Test {
 protected:
  // Sets up five entries in push order, where only go-to-cell carries an argument, with "E2" as
  // its starting text. The palette is opened and placed at x 100, y 50, so row_at has a layout to
  // test against.
  void SetUp() override {
    CommandEntry go = entry("go-to-cell", "Go to cell\u2026", "Operation");
    go.argument = CommandArgument{"value", "Cell reference", "e.g. B12", "E2"};
    palette.push(go);
    palette.push(entry("insert-row-active", "Insert row above"));
    palette.push(entry("delete-row-active", "Delete row"));
    palette.push(entry("sum-selection", "Sum selection"));
    palette.push(entry("toggle-formula-view", "Show formulas", "Operation"));
    palette.open();
    palette.set_rect(Rect{100, 50, 100 + CommandPalette::kWidth, 400});
  }
  CommandPalette palette;
};

TEST_F(PaletteTest, KeepsPushOrderAndFiltersByEveryWordOfTheQuery) {
  EXPECT_EQ(row_ids(palette),
            (std::vector<std::string>{"go-to-cell", "insert-row-active", "delete-row-active",
                                      "sum-selection", "toggle-formula-view"}));
  // Matching ignores case: "Row" matches the lower-case "row" of two entries, and each typed
  // character extends the query.
  for (const char* ch : {"R", "o", "w"}) palette.handle_event(Event::character(ch), kNone);
  EXPECT_EQ(palette.query(), "Row");
  EXPECT_EQ(row_ids(palette), (std::vector<std::string>{"insert-row-active", "delete-row-active"}));
  // Every word must match, so "row del" keeps only the entry that matches both.
  palette.set_query("row del");
  EXPECT_EQ(row_ids(palette), (std::vector<std::string>{"delete-row-active"}));
  palette.set_query("operation");  // subtitles are searched too
  EXPECT_EQ(row_ids(palette), (std::vector<std::string>{"go-to-cell", "toggle-formula-view"}));
  palette.set_query("nothing like it");
  // With no rows, Enter produces no invocation.
  EXPECT_TRUE(palette.rows().empty());
  palette.handle_event(Event::key(NamedKey::Enter), kNone);
  EXPECT_FALSE(palette.take_pending_invocation());
}

TEST_F(PaletteTest, ArrowsMoveTheCursorWithinTheRowsAndEnterInvokes) {
  // The cursor clamps at both ends rather than wrapping. Up at row 0 stays at 0, and ten Downs
  // over five rows stop at 4; one Up then selects row 3, sum-selection.
  palette.handle_event(Event::key(NamedKey::Up), kNone);
  EXPECT_EQ(palette.cursor(), 0u);
  for (int i = 0; i < 10; ++i) palette.handle_event(Event::key(NamedKey::Down), kNone);
  EXPECT_EQ(palette.cursor(), 4u);
  palette.handle_event(Event::key(NamedKey::Up), kNone);
  palette.handle_event(Event::key(NamedKey::Enter), kNone);
  // Enter closes the palette and leaves the invocation to be taken once. An entry without an
  // argument invokes with none.
  EXPECT_FALSE(palette.is_open());
  auto invocation = palette.take_pending_invocation();
  ASSERT_TRUE(invocation);
  EXPECT_EQ(invocation->entry.id, "sum-selection");
  EXPECT_FALSE(invocation->argument);
  EXPECT_FALSE(palette.take_pending_invocation());
}

TEST_F(PaletteTest, ACommandWithAnArgumentIsEditedBeforeItRuns) {
  // The cursor starts on row 0, so this opens go-to-cell's argument editor preloaded with "E2" and
  // queues nothing yet.
  palette.activate_selected();  // go-to-cell
  ASSERT_TRUE(palette.in_argument_mode());
  EXPECT_EQ(palette.argument_text(), "E2");
  EXPECT_FALSE(palette.take_pending_invocation());
  palette.handle_event(Event::key(NamedKey::Backspace), kNone);
  palette.handle_event(Event::character("\u00e9:B12"), kNone);
  // Escape goes back to the list, a second Escape closes.
  palette.handle_event(Event::key(NamedKey::Escape), kNone);
  EXPECT_TRUE(palette.is_open());
  EXPECT_FALSE(palette.in_argument_mode());
  // The edit made before Escape is discarded. Reactivating starts again from "E2", and End then
  // "0" gives "E20".
  palette.activate_selected();
  palette.handle_event(Event::key(NamedKey::End), kNone);
  palette.handle_event(Event::character("0"), kNone);
  palette.handle_event(Event::key(NamedKey::Enter), kNone);
  auto invocation = palette.take_pending_invocation();
  ASSERT_TRUE(invocation);
  EXPECT_EQ(invocation->entry.id, "go-to-cell");
  EXPECT_EQ(invocation->argument, "E20");
}

TEST_F(PaletteTest, OpeningStraightOnAnArgumentClosesOnEscape) {
  // open_action_argument opens straight into the editor with the given text, skipping the list.
  palette.close();
  CommandEntry edit = entry("edit", "Edit chart");
  edit.argument = CommandArgument{"value", "Title | type | source range", "", std::nullopt};
  palette.open_action_argument(edit, "Sales | line | B2:C8");
  EXPECT_TRUE(palette.is_open());
  EXPECT_EQ(palette.argument_text(), "Sales | line | B2:C8");
  // There is no list behind the editor, so a single Escape closes the palette.
  palette.handle_event(Event::key(NamedKey::Escape), kNone);
  EXPECT_FALSE(palette.is_open());
  palette.open_action_argument(edit, "Sales | line | B2:C8");
  // In the editor, activate_selected submits the argument text as it stands.
  palette.activate_selected();
  auto invocation = palette.take_pending_invocation();
  ASSERT_TRUE(invocation);
  EXPECT_EQ(invocation->entry.id, "edit");
  EXPECT_EQ(invocation->argument, "Sales | line | B2:C8");
}

TEST_F(PaletteTest, RowAtMapsPointsToRowsOfTheLaidOutRectangle) {
  // Row i spans from top + i * kRowHeight up to, but not including, top + (i + 1) * kRowHeight.
  // Here top is the rect's top plus the header height and the padding.
  double top = 50 + CommandPalette::kHeaderHeight + CommandPalette::kPadding;
  double row = CommandPalette::kRowHeight;
  EXPECT_EQ(palette.row_at({200, top}), 0u);
  EXPECT_EQ(palette.row_at({200, top + 2 * row + 1}), 2u);
  EXPECT_EQ(palette.row_at({200, top + 4 * row + row - 0.5}), 4u);
  // Points below the last row, above the first row in the query field, or left of the palette map
  // to no row.
  EXPECT_FALSE(palette.row_at({200, top + 5 * row}));  // below the last row
  EXPECT_FALSE(palette.row_at({200, top - 1}));        // the query field
  EXPECT_FALSE(palette.row_at({50, top}));             // outside the palette
  // row_at returns an index that set_cursor accepts; row 1 is insert-row-active.
  palette.set_cursor(*palette.row_at({200, top + row}));
  palette.activate_selected();
  EXPECT_EQ(palette.take_pending_invocation()->entry.id, "insert-row-active");
}

TEST_F(PaletteTest, ScrollsToKeepTheCursorVisible) {
  for (int i = 0; i < 20; ++i) palette.push(entry("extra-" + std::to_string(i), "Extra"));
  palette.open();
  // With 25 entries the height stops growing at kMaxVisibleRows rows, plus the header and padding
  // above and below the list.
  EXPECT_EQ(palette.desired_size().height,
            CommandPalette::kHeaderHeight + 2 * CommandPalette::kPadding +
                CommandPalette::kMaxVisibleRows * CommandPalette::kRowHeight);
  // After twelve Downs the cursor is on row 12. For it to be the last visible row the list scrolls
  // by five, so visible slot 7 maps to row 12.
  for (int i = 0; i < 12; ++i) palette.handle_event(Event::key(NamedKey::Down), kNone);
  double top = 50 + CommandPalette::kHeaderHeight + CommandPalette::kPadding;
  // The cursor (row 12) is now the last visible row.
  EXPECT_EQ(palette.row_at({200, top + 7 * CommandPalette::kRowHeight + 1}), 12u);
}

TEST_F(PaletteTest, BindingsOnlyWhileOpenAndClearEmptiesTheList) {
  // Control-action bindings exist only while the palette is open, and a closed palette does not
  // consume Enter.
  EXPECT_FALSE(palette.control_action_bindings().empty());
  palette.close();
  EXPECT_TRUE(palette.control_action_bindings().empty());
  EXPECT_FALSE(palette.handle_event(Event::key(NamedKey::Enter), kNone));
  // clear removes every entry, so a reopened palette has no rows and activation queues nothing.
  palette.clear();
  palette.open();
  EXPECT_TRUE(palette.rows().empty());
  palette.activate_selected();
  EXPECT_FALSE(palette.take_pending_invocation());
}

}  // namespace
}  // namespace zarn::ui::widget::command_palette

#include "runtime/ui/offscreen.h"
#include "test_theme.h"

namespace zarn::ui::widget::command_palette {
namespace {

TEST_F(PaletteTest, DrawsItsPanelAndHighlightsTheCursorRow) {
  text_render::TextRenderer text("DejaVu Sans");
  tokens::Theme theme = testing::probe_theme();
  Size size = palette.desired_size();
  // The palette is sized to its desired size at 20, 20, with row 1 under the cursor, over a
  // surface-filled 600 by 400 scene.
  palette.set_rect(Rect{20, 20, 20 + size.width, 20 + size.height});
  palette.set_cursor(1);
  scene::Scene scene;
  scene.fill(Affine::identity(), Rect{0, 0, 600, 400}, theme.colors.surface);
  FrameMaps maps = new_frame_maps();
  palette.draw(scene, Affine::identity(), text, theme, maps);
  // draw leaves no layer open and records its rect under "command_palette" in the frame maps.
  EXPECT_EQ(scene.open_layers(), 0);
  EXPECT_EQ(maps.regions.at("command_palette"), palette.rect());
  auto image = offscreen::OffscreenRenderer(600, 400).render(scene);
  ASSERT_TRUE(image);
  double top = 20 + CommandPalette::kHeaderHeight + CommandPalette::kPadding;
  // Right end of row 0 (plain ground) and of row 1 (the cursor's accent wash).
  auto plain = image->pixel(560, static_cast<std::uint32_t>(top + 20));
  auto cursor =
      image->pixel(560, static_cast<std::uint32_t>(top + CommandPalette::kRowHeight + 20));
  // Row 0 shows the probe theme's panel ground. The cursor row is washed towards a blue accent,
  // which lowers green while blue stays at 255.
  EXPECT_EQ(plain, (offscreen::Rgba8{0, 255, 255, 255}));  // panel ground of the probe theme
  EXPECT_LT(cursor.g, plain.g);                            // washed towards the blue accent
  EXPECT_EQ(cursor.b, 255);
}

}  // namespace
}  // namespace zarn::ui::widget::command_palette
