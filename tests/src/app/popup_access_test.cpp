// What a screen reader reaches while a popup is open: its items as nodes that activate as a
// click does, the status line as a node whose name is the last result, and the name box's text
// while it is typed; and the same popups from the keyboard, the focus on the keyboard's item.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/sheet_commands.h"
#include "app/tab_menu_commands.h"
#include "doc/doc_sheets.h"
#include "shell/popup_access.h"
#include "window_harness.h"

namespace quillo {
namespace {

using testing::focused_name;
using testing::focused_node;
using testing::WindowHarness;
using zarn::ui::a11y::AccessNode;
using zarn::ui::a11y::ActivationKind;
using zarn::ui::a11y::Role;

constexpr ActivationKind kDefault = ActivationKind::Default;

const AccessNode* status_node(const AccessNode& root) {
  for (const AccessNode& child : root.children) {
    if (child.role == Role::Status) return &child;
  }
  return nullptr;
}

bool activate(WindowHarness& h, std::string_view id) {
  const bool done = h.widget().activate_access_id(id, kDefault, h.state);
  h.frame();
  return done;
}

TEST(PopupAccess, OpenPopupsOfferTheirItemsAndActivateThemAsAClick) {
  struct Case {
    std::string opener;  // an accessible id, or "tab" for the first tab's menu
    std::string item;
    std::string item_name;
    std::string status;
    std::size_t sheets;
    bool stays_open;
  };
  const Case cases[] = {
      {"quillo.toolbar.file", "quillo.menu:new-sheet", "New sheet", "Added sheet", 2, false},
      {"quillo.toolbar.format", "quillo.menu:format-percent", "Percent", "Applied Percent to A1", 1,
       false},
      {"quillo.toolbar.settings", "quillo.settings:currency:EUR", "Currency: EUR", "", 1, true},
      {"tab", "quillo.tab-menu:insert-sheet", "Insert sheet", "Inserted sheet", 2, false},
      {"tab", "quillo.tab-menu:colour:blue", "Colour blue", "Set tab colour", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    WindowHarness h;
    // Nothing open: no popup items, and none can be activated.
    EXPECT_EQ(h.widget().build_access_tree().find(c.item), nullptr);
    EXPECT_FALSE(activate(h, c.item));
    if (c.opener == "tab") {
      h.app.run(h.doc(), open_tab_menu, 0);
      h.frame();
    } else {
      ASSERT_TRUE(activate(h, c.opener));
    }
    ASSERT_EQ(h.open_popups(), 1);
    const AccessNode tree = h.widget().build_access_tree();
    const AccessNode* item = tree.find(c.item);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->role, Role::MenuItem);
    EXPECT_EQ(item->name, c.item_name);
    ASSERT_TRUE(item->bounds.has_value());
    EXPECT_FALSE(item->bounds->is_empty());
    const std::string status_before = h.app.status_line().message();

    EXPECT_TRUE(activate(h, c.item));
    EXPECT_EQ(doc_sheet_count(h.doc()), c.sheets);
    EXPECT_EQ(h.open_popups(), c.stays_open ? 1 : 0);
    const std::string status = c.status.empty() ? status_before : c.status;
    EXPECT_EQ(h.app.status_line().message(), status);
    const AccessNode after = h.widget().build_access_tree();
    ASSERT_NE(status_node(after), nullptr);
    EXPECT_EQ(status_node(after)->name, status);
    if (c.stays_open) {
      // The chosen option now reads as selected.
      ASSERT_NE(after.find(c.item), nullptr);
      EXPECT_TRUE(after.find(c.item)->selected);
      EXPECT_EQ(h.app.projection().settings().currency, Currency::EUR);
    } else {
      EXPECT_EQ(after.find(c.item), nullptr);
    }
  }
}

// Ids name what an item does and read back to it; unknown ones name nothing.
TEST(PopupAccess, ItemIdsRoundTrip) {
  for (const MenuCode code : {MenuCode::General, MenuCode::Text, MenuCode::NewSheet,
                              MenuCode::ExportOds, MenuCode::ClearFormat, MenuCode::AutoSum}) {
    EXPECT_EQ(menu_item_of_access_id(menu_item_access_id(code)), code);
  }
  for (const SettingsChoice option :
       {SettingsChoice{SettingsGroup::Currency, 255}, SettingsChoice{SettingsGroup::Currency, 8},
        SettingsChoice{SettingsGroup::Date, 3}, SettingsChoice{SettingsGroup::Clock, 2},
        SettingsChoice{SettingsGroup::Clock, 1}}) {
    EXPECT_EQ(settings_option_of_access_id(settings_option_access_id(option)), option);
  }
  EXPECT_EQ(settings_option_access_id({SettingsGroup::Clock, 1}), "quillo.settings:clock:12-hour");
  EXPECT_EQ(settings_option_access_name({SettingsGroup::Date, 255}), "Date: Default");
  for (std::uint32_t v = 0; v < 6; ++v) {
    const TabMenuChoice swatch{TabMenuCode::SetColour, v};
    EXPECT_EQ(tab_menu_item_of_access_id(tab_menu_access_id(swatch)), swatch);
  }
  EXPECT_EQ(tab_menu_access_id({TabMenuCode::Delete, 0}), "quillo.tab-menu:delete");
  for (const std::string_view id : {"quillo.menu:", "quillo.menu:new-sheet:1", "quillo.settings:x",
                                    "quillo.settings:clock:48-hour", "quillo.tab-menu:colour:",
                                    "quillo.tab-menu:colour:grey", "quillo.new-sheet"}) {
    EXPECT_FALSE(menu_item_of_access_id(id)) << id;
    EXPECT_FALSE(settings_option_of_access_id(id)) << id;
    EXPECT_FALSE(tab_menu_item_of_access_id(id)) << id;
  }
}

// The name box node reads what is being typed into it, not the cell it was opened on.
TEST(PopupAccess, NameBoxNodeShowsItsText) {
  WindowHarness h;
  ASSERT_TRUE(activate(h, "quillo.name-box"));
  h.type("C7");
  const AccessNode tree = h.widget().build_access_tree();
  const AccessNode* box = tree.find("quillo.name-box");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->focused);
  EXPECT_EQ(box->value, "C7");
}

// The Menu key and Shift+F10 open the active sheet's menu with the focus on its first item;
// the arrows walk the items (round the ends) while the grid stays put; Return chooses.
TEST(PopupAccess, KeysOpenTheTabMenuAndWalkAndChooseItsItems) {
  using zarn::ui::event::Modifiers;
  using zarn::ui::event::NamedKey;
  struct Case {
    NamedKey key;
    Modifiers mods;
    bool opens;
  };
  const Case cases[] = {{NamedKey::Menu, testing::kNoMods, true},
                        {NamedKey::F10, testing::kShift, true},
                        {NamedKey::F10, testing::kNoMods, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key) * 10 + (c.mods.shift() ? 1 : 0));
    WindowHarness h;
    h.app.run(h.doc(), open_tab_menu, 0);  // an earlier menu, from the pointer
    h.key(NamedKey::Escape);
    h.key(c.key, c.mods);
    if (!c.opens) {
      EXPECT_EQ(h.open_popups(), 0);
      continue;
    }
    ASSERT_EQ(h.app.popups().tab_menu(), 0u);
    EXPECT_EQ(focused_name(h), "Rename");
    const std::string before = h.selection();
    const std::pair<NamedKey, const char*> walk[] = {
        {NamedKey::Down, "Duplicate"},   {NamedKey::Right, "Insert sheet"},
        {NamedKey::Up, "Duplicate"},     {NamedKey::Home, "Rename"},
        {NamedKey::Left, "Colour pink"}, {NamedKey::Down, "Rename"},
        {NamedKey::End, "Colour pink"},  {NamedKey::Home, "Rename"},
        {NamedKey::Down, "Duplicate"},   {NamedKey::Down, "Insert sheet"},
    };
    for (const auto& [key, item] : walk) {
      EXPECT_TRUE(h.key(key));
      EXPECT_EQ(focused_name(h), item);
    }
    EXPECT_EQ(h.selection(), before) << "the grid behind the menu does not move";
    EXPECT_TRUE(h.key(NamedKey::Enter));
    EXPECT_EQ(h.open_popups(), 0);
    EXPECT_EQ(doc_sheet_count(h.doc()), 2u);
    EXPECT_EQ(h.app.status_line().message(), "Inserted sheet");
    EXPECT_NE(focused_name(h), "Insert sheet") << "the focus goes back to the grid";
  }
}

// A sheet renamed with the keyboard alone: the rename editor takes the focus as a text field.
TEST(PopupAccess, ASheetIsRenamedFromTheKeyboard) {
  using zarn::ui::event::NamedKey;
  WindowHarness h;
  h.key(NamedKey::Menu);
  h.key(NamedKey::Enter);  // Rename
  ASSERT_TRUE(h.app.popups().tab_rename().has_value());
  {
    const AccessNode tree = h.widget().build_access_tree();
    const AccessNode* editor = focused_node(tree);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->role, Role::TextInput);
    EXPECT_EQ(editor->name, "Sheet name");
  }
  h.type("Budget");
  h.key(NamedKey::Enter);
  EXPECT_EQ(h.app.projection().sheet_names().at(0), "Budget");
  EXPECT_EQ(focused_node(h.widget().build_access_tree())->role, Role::Cell);
}

// Neither key opens the tab menu over an in-cell edit; a pointer-opened toolbar menu has no
// keyboard item until an arrow picks the first, and Return runs it.
TEST(PopupAccess, ToolbarMenusTakeTheArrowsAndEditsKeepTheMenuKey) {
  using zarn::ui::event::NamedKey;
  WindowHarness h;
  h.type("12");
  h.key(NamedKey::Menu);
  EXPECT_EQ(h.open_popups(), 0);
  ASSERT_NE(h.app.grid().editor(), nullptr);
  h.key(NamedKey::Escape);

  ASSERT_TRUE(activate(h, "quillo.toolbar.file"));
  EXPECT_EQ(focused_name(h), "New sheet") << "opened without the pointer: on the first item";
  h.click(h.cell(3, 3));  // closes it
  const auto file = std::ranges::find(h.hits().toolbar_buttons, ToolbarMenu::File,
                                      &ToolbarButtonHit::menu);
  ASSERT_NE(file, h.hits().toolbar_buttons.end());
  h.click(file->rect.center());
  ASSERT_EQ(h.app.popups().open_menu(), ToolbarMenu::File);
  EXPECT_FALSE(h.app.popups().cursor().has_value());
  const std::string before = h.selection();
  EXPECT_TRUE(h.key(NamedKey::Enter)) << "taken, with nothing chosen";
  EXPECT_EQ(h.app.popups().open_menu(), ToolbarMenu::File);
  EXPECT_TRUE(h.key(NamedKey::Down));
  EXPECT_EQ(focused_name(h), "New sheet");
  EXPECT_EQ(h.selection(), before);
  EXPECT_TRUE(h.key(NamedKey::Enter));
  EXPECT_EQ(doc_sheet_count(h.doc()), 2u);
}

// A tab's node offers its menu; activating it so opens that sheet's menu on its first item. The
// menu kind means nothing for other nodes.
TEST(PopupAccess, ATabsMenuActionOpensItsMenu) {
  WindowHarness h;
  h.app.run(h.doc(), add_sheet);
  h.frame();
  const AccessNode tree = h.widget().build_access_tree();
  const std::string second = "quillo.tab:" + h.app.projection().projected_sheet_id_at(1);
  ASSERT_NE(tree.find(second), nullptr);
  EXPECT_TRUE(tree.find(second)->has_menu);
  EXPECT_FALSE(tree.find("quillo.new-sheet")->has_menu);
  EXPECT_FALSE(h.widget().activate_access_id("quillo.new-sheet", ActivationKind::Menu, h.state));
  EXPECT_FALSE(h.widget().activate_access_id("quillo.tab:nosuch", ActivationKind::Menu, h.state));
  EXPECT_EQ(h.open_popups(), 0);
  ASSERT_TRUE(h.widget().activate_access_id(second, ActivationKind::Menu, h.state));
  h.frame();
  EXPECT_EQ(h.app.popups().tab_menu(), 1u);
  EXPECT_EQ(focused_name(h), "Rename");
}

}  // namespace
}  // namespace quillo

namespace quillo {
namespace {

// The sheet tabs' list has the tab band's extents, and an open toolbar menu is named after the
// menu, not after the button that opened it.
TEST(PopupAccess, TheTabListHasExtentsAndAMenuIsNamedAfterItself) {
  WindowHarness h;
  const AccessNode closed = h.widget().build_access_tree();
  const auto tabs = std::ranges::find(closed.children, Role::TabList, &AccessNode::role);
  ASSERT_NE(tabs, closed.children.end());
  ASSERT_TRUE(tabs->bounds.has_value());
  EXPECT_EQ(*tabs->bounds, h.rects().tab_band);
  EXPECT_FALSE(tabs->bounds->is_empty());

  const std::pair<const char*, const char*> menus[] = {{"quillo.toolbar.file", "File"},
                                                       {"quillo.toolbar.format", "Format"}};
  for (const auto& [button, menu_name] : menus) {
    ASSERT_TRUE(activate(h, button));
    const AccessNode tree = h.widget().build_access_tree();
    const auto menu = std::ranges::find(tree.children, Role::Menu, &AccessNode::role);
    ASSERT_NE(menu, tree.children.end()) << button;
    EXPECT_EQ(menu->name, menu_name);
    EXPECT_NE(menu->name, tree.find(button)->name) << "the menu and its button differ";
    h.key(zarn::ui::event::NamedKey::Escape);
  }
}

// Control+Page Up and Down step through the sheets and stop at the first and the last; without
// Control, or while a cell is edited, the keys stay with the grid.
TEST(PopupAccess, ControlPageUpAndDownStepThroughTheSheets) {
  using zarn::ui::event::NamedKey;
  WindowHarness h;
  h.app.run(h.doc(), add_sheet);
  h.app.run(h.doc(), add_sheet);
  h.app.run(h.doc(), switch_to_sheet, 0);
  h.frame();
  const std::pair<NamedKey, std::size_t> steps[] = {
      {NamedKey::PageDown, 1}, {NamedKey::PageDown, 2}, {NamedKey::PageDown, 2},
      {NamedKey::PageUp, 1},   {NamedKey::PageUp, 0},   {NamedKey::PageUp, 0}};
  for (const auto& [key, sheet] : steps) {
    EXPECT_TRUE(h.key(key, testing::kControl));
    EXPECT_EQ(h.app.projection().active_sheet(), sheet);
  }
  h.key(NamedKey::PageDown);
  EXPECT_EQ(h.app.projection().active_sheet(), 0u);
  EXPECT_EQ(h.selection(), "A13") << "Page Down alone moves the active cell";
  h.type("5");
  h.key(NamedKey::PageDown, testing::kControl);
  EXPECT_EQ(h.app.projection().active_sheet(), 0u) << "an open edit keeps its sheet";
}

}  // namespace
}  // namespace quillo
