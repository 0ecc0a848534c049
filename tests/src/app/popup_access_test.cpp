// What a screen reader reaches while a popup is open: its items as nodes that activate as a
// click does, the status line as a node whose name is the last result, and the name box's text
// while it is typed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tab_menu_commands.h"
#include "doc/doc_sheets.h"
#include "shell/popup_access.h"
#include "window_harness.h"

namespace quillo {
namespace {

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

}  // namespace
}  // namespace quillo
