/*
 * Tests the text widgets. TextInput edits a value under an optional character filter and reports
 * Enter through take_submitted. EditableLabel edits only between begin_edit and an outcome taken
 * with take_outcome. Both return whether they consumed an event; pointer positions arrive in
 * physical pixels and are divided by the scale, and caret placement relies on the stops recorded
 * by the last draw.
 */
#include <gtest/gtest.h>

#include "runtime/ui/editable_label.h"
#include "runtime/ui/offscreen.h"
#include "runtime/ui/text_input.h"
#include "test_theme.h"

namespace zarn::ui::widget {
namespace {

using event::Button;
using event::Event;
using event::Modifiers;
using event::NamedKey;

const Modifiers kNone{};
const Modifiers kShift{Modifiers::kShift};
const Modifiers kControl{Modifiers::kControl};
const Modifiers kSuper{Modifiers::kSuper};

// The name box's filter: no white space, no control characters.
bool name_box_char(char32_t c) {
  // Rejects C0 controls below 32, DEL and the C1 range 127..159, the ASCII space and the
  // ideographic space U+3000.
  return c >= 32 && !(c >= 127 && c <= 159) && c != ' ' && c != 0x3000;
}

TEST(TextInput, TypingFiltersCharactersAndEnterSubmitsOnce) {
  text_input::TextInput input("A1", name_box_char, "sheet_name_box");
  // Selecting all of "A1" first means the typed "b" replaces it.
  input.set_selection(0, input.value().size());
  EXPECT_TRUE(input.handle_event(Event::character("b"), kNone));
  EXPECT_EQ(input.value(), "b");
  EXPECT_TRUE(input.handle_event(Event::key(NamedKey::Space), kNone) == false);
  // The filter drops the space and the tab from the typed string, so "2:é" is appended.
  input.handle_event(Event::character("2 :\t\u00e9"), kNone);
  EXPECT_EQ(input.value(), "b2:\u00e9");
  // Backspace removes the whole two-byte é, not one byte of it.
  input.handle_event(Event::key(NamedKey::Backspace), kNone);
  EXPECT_EQ(input.value(), "b2:");
  EXPECT_FALSE(input.take_submitted());
  EXPECT_TRUE(input.handle_event(Event::key(NamedKey::Enter), kNone));
  // Taking the submission clears it, so a second take sees nothing.
  EXPECT_TRUE(input.take_submitted());
  EXPECT_FALSE(input.take_submitted());
  EXPECT_EQ(input.id(), "sheet_name_box");
}

TEST(TextInput, LeavesEscapeShortcutsAndComposingKeysToTheOwner) {
  text_input::TextInput input("B12", {}, "box");
  // Escape, a Control shortcut and a composing character are all left for the owner and change
  // nothing.
  EXPECT_FALSE(input.handle_event(Event::key(NamedKey::Escape), kNone));
  EXPECT_FALSE(input.handle_event(Event::character("k"), kControl));
  EXPECT_FALSE(input.handle_event(Event::character("x", 1), kNone));
  EXPECT_EQ(input.value(), "B12");
  // Control and Super alike select everything.
  for (Modifiers m : {kControl, kSuper}) {
    input.set_selection(1, 1);
    EXPECT_TRUE(input.handle_event(Event::character("a"), m));
    // From a collapsed caret at 1, the selection becomes the whole three-byte value, 0..3.
    EXPECT_EQ(input.core().selection_range(), (std::pair<std::size_t, std::size_t>{0, 3}));
  }
}

TEST(TextInput, PressPlacesTheCaretAtTheNearestStopOfTheLastDrawing) {
  text_render::TextRenderer text("DejaVu Sans");
  tokens::Theme theme = testing::probe_theme();
  text_input::TextInput input("ABCDEF", {}, "box");
  // The input occupies x 10..200, and draw records this rect under its id.
  input.apply_layout_external(Rect{10, 0, 200, 30});
  scene::Scene scene;
  FrameMaps maps = new_frame_maps();
  input.draw(scene, Affine::identity(), text, theme, maps);
  EXPECT_EQ(maps.regions.at("box"), (Rect{10, 0, 200, 30}));
  // three is the logical x of the stop after "ABC": the rect's left edge plus the width of "ABC"
  // at 14 pixels.
  double three = 10 + text.measure("ABC", text_render::TextRenderer::pixel_style(14)).width;
  // Events arrive in physical pixels; at scale 2 positions are halved.
  EXPECT_TRUE(input.handle_event(Event::press(Button::Primary, 2 * (three + 1), 20), kNone, 2.0));
  // At scale 2, the physical x 2 * (three + 1) becomes logical three + 1. That point is one pixel
  // past stop 3, which is the nearest stop.
  EXPECT_EQ(input.core().caret(), 3u);
  // Dragging past the end of the text moves the caret to stop 6 while the anchor stays at 3,
  // selecting "DEF".
  EXPECT_TRUE(input.handle_event(Event::pointer_move(2 * 500.0, 20), kNone, 2.0));
  EXPECT_EQ(input.core().anchor(), 3u);
  EXPECT_EQ(input.core().caret(), 6u);
  // The release ends the drag. A later press at logical x 300, outside the 10..200 rect, is not
  // consumed.
  EXPECT_TRUE(input.handle_event(Event::release(Button::Primary, 0, 0), kNone, 2.0));
  EXPECT_FALSE(input.handle_event(Event::press(Button::Primary, 2 * 300.0, 20), kNone, 2.0));
}

TEST(EditableLabel, OutcomesOfEnterEscapeAndAPressOutside) {
  struct Case {
    const char* name;
    std::vector<Event> events;
    editable_label::Outcome want;
    std::string label_after;
  };
  // Enter commits the edited text, Escape restores "Budget", a press outside commits, and typing
  // alone yields no outcome. End comes first in the third case so " été" is appended rather than
  // replacing the selected text.
  std::vector<Case> cases = {
      {"enter commits",
       {Event::character("Q1"), Event::key(NamedKey::Enter)},
       editable_label::Committed{"Q1"},
       "Q1"},
      {"escape cancels",
       {Event::character("Q1"), Event::key(NamedKey::Escape)},
       editable_label::Cancelled{},
       "Budget"},
      {"press outside commits",
       {Event::key(NamedKey::End), Event::character(" \u00e9t\u00e9"),
        Event::press(Button::Primary, 500, 500)},
       editable_label::Committed{"Budget \u00e9t\u00e9"},
       "Budget \u00e9t\u00e9"},
      {"typing alone", {Event::character("x")}, std::monostate{}, "Budget"},
  };
  for (const auto& c : cases) {
    editable_label::EditableLabel label("Budget", "sheet_tab_rename");
    label.apply_layout_external(Rect{0, 0, 150, 30});
    // begin_edit selects the whole text, so the first character typed replaces "Budget".
    label.begin_edit();
    for (const auto& e : c.events) label.handle_event(e, kNone);
    EXPECT_EQ(label.take_outcome(), c.want) << c.name;
    EXPECT_EQ(label.take_outcome(), editable_label::Outcome{}) << c.name;
    EXPECT_EQ(label.text(), c.label_after) << c.name;
  }
}

TEST(EditableLabel, IgnoresEventsUntilEditingAndAPressInsideKeepsEditing) {
  editable_label::EditableLabel label("Sheet1", "rename");
  label.apply_layout_external(Rect{0, 0, 150, 30});
  // Before begin_edit the label consumes nothing and produces no outcome.
  EXPECT_FALSE(label.handle_event(Event::key(NamedKey::Enter), kNone));
  EXPECT_EQ(label.take_outcome(), editable_label::Outcome{});
  label.begin_edit();
  EXPECT_EQ(label.core().selection_range(), (std::pair<std::size_t, std::size_t>{0, 6}));
  // (20, 10) lies inside the 150 by 30 rect, so the press is consumed and editing goes on.
  EXPECT_TRUE(label.handle_event(Event::press(Button::Primary, 20, 10), kNone));
  EXPECT_TRUE(label.is_editing());
  EXPECT_EQ(label.take_outcome(), editable_label::Outcome{});
  // Shift+Backspace edits the text without ending the edit.
  label.handle_event(Event::key(NamedKey::Backspace), kShift);
  EXPECT_TRUE(label.is_editing());
}

}  // namespace
}  // namespace zarn::ui::widget
