// Keys while a toolbar menu, the document settings or the tab menu is open: each goes to the
// popup or does nothing, and the grid and the workbook behind it stay as they were.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/doc_sheets.h"
#include "grid/grid_editor.h"
#include "window_harness.h"

namespace quillo {
namespace {

using testing::kControl;
using testing::kNoMods;
using testing::kShift;
using testing::focused_name;
using testing::focused_node;
using testing::WindowHarness;
using zarn::ui::a11y::AccessNode;
using zarn::ui::event::Button;
using zarn::ui::event::Event;
using zarn::ui::event::Modifiers;
using zarn::ui::event::NamedKey;

enum class Opener { File, Format, Settings, TabByPointer, TabByMenuKey };

const char* opener_name(Opener opener) {
  switch (opener) {
    case Opener::File:
      return "File";
    case Opener::Format:
      return "Format";
    case Opener::Settings:
      return "Doc settings";
    case Opener::TabByPointer:
      return "tab menu by pointer";
    case Opener::TabByMenuKey:
      return "tab menu by the Menu key";
  }
  return "";
}

void open_popup(WindowHarness& h, Opener opener) {
  auto button = [&h](const char* label) {
    for (const ToolbarButtonHit& b : h.hits().toolbar_buttons) {
      if (b.label == label) return b.rect.center();
    }
    ADD_FAILURE() << "no toolbar button " << label;
    return zarn::ui::Point{};
  };
  switch (opener) {
    case Opener::File:
      h.click(button("File"));
      break;
    case Opener::Format:
      h.click(button("Format"));
      break;
    case Opener::Settings:
      h.click(button("Doc settings"));
      break;
    case Opener::TabByPointer: {
      const zarn::ui::Point tab = h.hits().sheet_tabs.at(0).rect.center();
      h.send(Event::press(Button::Secondary, tab.x, tab.y));
      break;
    }
    case Opener::TabByMenuKey:
      h.key(NamedKey::Menu);
      break;
  }
  ASSERT_EQ(h.open_popups(), 1) << opener_name(opener);
}

// A key as the window sends it: a named key, or text (a key with a modifier, or what the input
// method committed).
struct Key {
  std::string label;
  Event event;
  Modifiers mods = kNoMods;
};

Key named(NamedKey k, Modifiers mods = kNoMods) {
  return {std::to_string(static_cast<int>(k)) + (mods.primary() ? " with Control" : ""),
          Event::key(k), mods};
}
Key text(std::string t, Modifiers mods = kNoMods) {
  return {"'" + t + "'" + (mods.primary() ? " with Control" : ""), Event::character(t), mods};
}

// A20 holds "keep" and is active, far enough down that Page Up moves; a second sheet lies
// after it and the clipboard holds text, so the sheet keys and a paste would show.
TEST(PopupKeys, NoKeyReachesTheGridOrTheWorkbookBehindAnOpenPopup) {
  const Opener openers[] = {Opener::File, Opener::Format, Opener::Settings, Opener::TabByPointer,
                            Opener::TabByMenuKey};
  const std::vector<Key> keys = {
      named(NamedKey::PageDown),
      named(NamedKey::PageUp),
      named(NamedKey::Delete),
      named(NamedKey::Backspace),
      named(NamedKey::F2),
      named(NamedKey::PageDown, kControl),
      named(NamedKey::Menu),
      named(NamedKey::F10, kShift),
      text("d"),
      text("Q"),
      text("7"),
      text("é"),
      text("v", kControl),
      text("d", kControl),
      text("g", kControl),
      text("k", kControl),
      {"'f' with Control and Shift", Event::character("f"),
       Modifiers{Modifiers::kControl | Modifiers::kShift}},
      {"'d' while composing", Event::character("d", 1), kNoMods},
  };
  for (const Opener opener : openers) {
    for (const Key& key : keys) {
      SCOPED_TRACE(std::string(opener_name(opener)) + ", " + key.label);
      WindowHarness h({"Sheet1", "Sheet2"});
      h.click(h.cell(0, 19));
      h.type("keep");
      h.key(NamedKey::Enter);
      h.click(h.cell(0, 19));
      h.clipboard->set_text("pasted");
      open_popup(h, opener);
      const auto heads = h.doc().heads();
      const ToolbarMenu menu = h.app.popups().open_menu();
      const bool settings = h.app.popups().settings_open();
      const auto tab_menu = h.app.popups().tab_menu();

      EXPECT_TRUE(h.send(key.event, key.mods)) << "the popup takes the key";

      EXPECT_EQ(h.app.popups().open_menu(), menu);
      EXPECT_EQ(h.app.popups().settings_open(), settings);
      EXPECT_EQ(h.app.popups().tab_menu(), tab_menu);
      EXPECT_FALSE(h.app.popups().name_box().has_value());
      EXPECT_FALSE(h.app.palette().is_open());
      EXPECT_EQ(h.app.grid().editor(), nullptr);
      EXPECT_EQ(h.selection(), "A20");
      EXPECT_EQ(h.app.projection().active_sheet(), 0u);
      EXPECT_FALSE(h.app.grid().formula_view());
      EXPECT_EQ(h.doc().heads(), heads) << "the workbook changed";
      EXPECT_EQ(h.stored(0, 19), "keep");

      // Escape still closes it, and the grid has the keys again.
      EXPECT_TRUE(h.key(NamedKey::Escape));
      EXPECT_EQ(h.open_popups(), 0);
      h.key(NamedKey::PageDown);
      EXPECT_EQ(h.selection(), "A32");
    }
  }
}

// As desktop menus do, a letter or digit moves to the next item that starts with it, round
// the end; one no item starts with leaves the keyboard's item where it was. Return then runs
// the item reached.
TEST(PopupKeys, ALetterMovesToTheNextItemStartingWithItAndReturnRunsIt) {
  struct Step {
    const char* typed;
    const char* focused;
  };
  struct Case {
    Opener opener;
    std::vector<Step> steps;
    std::size_t sheets;  // after Return
    const char* status;
  };
  const Case cases[] = {
      {Opener::TabByMenuKey,
       {{"d", "Duplicate"},
        {"D", "Delete"},
        {"d", "Duplicate"},
        {"m", "Move left"},
        {"m", "Move right"},
        {"x", "Move right"},
        {"i", "Insert sheet"}},
       2,
       "Inserted sheet"},
      {Opener::File,
       {{"e", "Export CSV"},
        {"E", "Export Excel (.xlsx)"},
        {"q", "Export Excel (.xlsx)"},
        {"n", "New sheet"}},
       2,
       "Added sheet"},
      {Opener::Format,
       {{"t", "Time"}, {"T", "Text"}, {"p", "Percent"}},
       1,
       "Applied Percent to A1"},
      {Opener::Settings,
       {{"1", "Time: 12-hour"}, {"2", "Time: 24-hour"}, {"e", "Currency: EUR"}, {"E", "Date: EU"}},
       1,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(opener_name(c.opener));
    WindowHarness h;
    h.click(h.cell(0, 0));
    h.type("keep");
    h.key(NamedKey::Enter);
    h.click(h.cell(0, 0));
    open_popup(h, c.opener);
    for (const Step& step : c.steps) {
      EXPECT_TRUE(h.chr(step.typed));
      EXPECT_EQ(focused_name(h), step.focused) << "after " << step.typed;
    }
    EXPECT_EQ(h.selection(), "A1");
    EXPECT_TRUE(h.key(NamedKey::Enter));
    EXPECT_EQ(doc_sheet_count(h.doc()), c.sheets);
    if (*c.status != '\0') {
      EXPECT_EQ(h.app.status_line().message(), c.status);
    }
    if (c.opener == Opener::Settings) {
      EXPECT_EQ(h.open_popups(), 1) << "the panel stays open on its options";
      EXPECT_EQ(h.app.projection().settings().date_format, DateStyle::EU);
    }
    EXPECT_EQ(h.stored(0, 0), "keep");
    EXPECT_EQ(h.app.grid().editor(), nullptr);
  }
}

// Menu key, "d" as a user tries a letter to reach Delete, then Return three times: the letter
// reaches Duplicate, the first Return duplicates the sheet, and the other two move the active
// cell on the copy; no cell takes the letter.
TEST(PopupKeys, ALetterInTheTabMenuNeverOverwritesTheCellBehindIt) {
  WindowHarness h;
  h.click(h.cell(0, 0));
  h.type("keep");
  h.key(NamedKey::Enter);
  h.click(h.cell(0, 0));
  h.key(NamedKey::Menu);
  h.chr("d");
  for (int k = 0; k < 3; ++k) h.key(NamedKey::Enter);
  ASSERT_EQ(doc_sheet_count(h.doc()), 2u);
  EXPECT_EQ(h.stored(0, 0, 0), "keep");
  EXPECT_EQ(h.stored(0, 0, 1), "keep");
  EXPECT_EQ(h.app.projection().active_sheet(), 1u);
  EXPECT_EQ(h.selection(), "A3");
}

}  // namespace
}  // namespace quillo
