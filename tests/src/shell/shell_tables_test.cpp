// The shell's fixed tables: commands, labels, colours, accessible buttons and AutoSum's rule.

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "runtime/ui/tokens.h"
#include "shell/autosum.h"
#include "shell/menu_command.h"
#include "shell/name_box.h"
#include "shell/panel_chrome.h"
#include "shell/tab_menu.h"
#include "shell/toolbar_access.h"

namespace quillo {
namespace {

// menu_item_command keeps the item's parameter only for a format kind: Currency's 4 passes
// through, while AutoSum's 9 becomes 0. menu_command_format then turns a command into a number
// format, or into none.
TEST(MenuCommand, ItemsPassTheirParameterOnlyForFormatKinds) {
  EXPECT_EQ(menu_item_command({"Currency", MenuCode::Currency, 4}),
            (MenuCommand{MenuCode::Currency, 4}));
  EXPECT_EQ(menu_item_command({"AutoSum", MenuCode::AutoSum, 9}),
            (MenuCommand{MenuCode::AutoSum, 0}));

  struct Case {
    MenuCommand command;
    std::optional<NumberFormat> format;
  };
  // Each parameterised kind is checked at one value that maps and at the next value, which must
  // give no format. For example, Currency 8 is INR and Currency 9 is nothing. ClearFormat carries
  // no format at all.
  const Case cases[] = {
      {{MenuCode::General, 0}, NumberFormat::of(FormatKind::General)},
      {{MenuCode::Percent, 7}, NumberFormat::of(FormatKind::Percent)},
      {{MenuCode::Currency, 8}, NumberFormat::of_currency(Currency::INR)},
      {{MenuCode::Currency, 9}, std::nullopt},
      {{MenuCode::Date, 3}, NumberFormat::of_date(DateStyle::Long)},
      {{MenuCode::Date, 4}, std::nullopt},
      {{MenuCode::Time, 1}, NumberFormat::of_time(TimeStyle::H12)},
      {{MenuCode::Time, 2}, std::nullopt},
      {{MenuCode::Text, 0}, NumberFormat::of(FormatKind::Text)},
      {{MenuCode::ClearFormat, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    // The code is streamed as an int so that a failing case names its menu code.
    EXPECT_EQ(menu_command_format(c.command), c.format) << static_cast<int>(c.command.code);
  }
}

TEST(MenuCommand, LabelsAndWidths) {
  // The " ▾" suffix is added only when the flag is true.
  EXPECT_EQ(label_with_suffix("File", true), "File ▾");
  EXPECT_EQ(label_with_suffix("Σ Sum", false), "Σ Sum");
  UiMetrics m = default_ui_metrics();
  EXPECT_DOUBLE_EQ(toolbar_label_width_fold(m), 351.2);
  // Under the default metrics the widest File item measures 20 × 7.2 = 144.
  EXPECT_DOUBLE_EQ(file_menu_max_label_width(m), 20 * 7.2);
  // Raising one measured label width to 500 makes it the result, so the width is the maximum over
  // the items' looked-up widths.
  m.label_widths["Import CSV"] = 500.0;
  EXPECT_DOUBLE_EQ(file_menu_max_label_width(m), 500.0);
  // An empty item list measures 0.
  EXPECT_EQ(menu_max_label_width(m, {}), 0.0);
  // The third More item switches its label on the formulas-shown flag.
  EXPECT_EQ(more_menu_items(false)[2].label, "Show formulas");
  EXPECT_EQ(more_menu_items(true)[2].label, "Hide formulas");
  EXPECT_FALSE(menu_contents(ToolbarMenu::None, false, {}));
}

TEST(TabMenu, LabelsAndColours) {
  EXPECT_EQ(tab_menu_labels(), (std::vector<std::string>{"Rename", "Duplicate", "Insert sheet",
                                                         "Move left", "Move right", "Delete"}));
  // Both colour codes share the one label "Colour".
  EXPECT_EQ(tab_menu_item_label(TabMenuCode::ClearColour), "Colour");
  EXPECT_EQ(tab_menu_item_label(TabMenuCode::SetColour), "Colour");
  // 12 × 7.2 = 86.4 is the widest tab-menu label under the default metrics.
  EXPECT_DOUBLE_EQ(tab_menu_max_label_width(default_ui_metrics()), 12 * 7.2);
  EXPECT_EQ(tab_color_rgba(0), zarn::ui::Color::rgb8(226, 91, 91));
  EXPECT_EQ(tab_color_rgba(3), zarn::ui::Color::rgb8(84, 155, 245));
  EXPECT_EQ(tab_color_rgba(5), zarn::ui::Color::rgb8(226, 99, 176));
  // Index 8 repeats index 2, so tab colour indices wrap around a fixed palette.
  EXPECT_EQ(tab_color_rgba(8), tab_color_rgba(2));
  // Tab colours are fully opaque.
  EXPECT_EQ(tab_color_rgba(0).a, 1.0);
}

TEST(ToolbarAccess, ButtonsWithAMenuOrCommandHaveANode) {
  struct Case {
    ToolbarMenu menu;
    std::optional<MenuCode> command;
    const char* id;  // null: no node
    const char* name;
  };
  const Case cases[] = {
      {ToolbarMenu::File, std::nullopt, "quillo.toolbar.file", "File menu"},
      {ToolbarMenu::Format, std::nullopt, "quillo.toolbar.format", "Format menu"},
      {ToolbarMenu::More, std::nullopt, "quillo.toolbar.more", "More sheet actions"},
      {ToolbarMenu::None, MenuCode::DocumentSettings, "quillo.toolbar.settings",
       "Document settings"},
      {ToolbarMenu::None, MenuCode::AutoSum, "quillo.toolbar.autosum", "AutoSum"},
      {ToolbarMenu::None, MenuCode::NewSheet, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // Every node must copy the button's rect as its bounds, whatever label the button has.
    const ToolbarButtonHit button{"x", {1, 2, 3, 4}, c.command, 0, c.menu};
    const auto node = toolbar_button_spec(button);
    // A button with neither a menu nor one of the listed commands, such as NewSheet, gets no
    // accessibility node.
    if (!c.id) {
      EXPECT_FALSE(node);
      continue;
    }
    ASSERT_TRUE(node);
    EXPECT_EQ(node->id, c.id);
    EXPECT_EQ(node->name, c.name);
    EXPECT_EQ(node->role, zarn::ui::a11y::Role::Button);
    EXPECT_EQ(node->bounds, button.rect);
    // Every node that is made carries some description.
    EXPECT_FALSE(node->description.empty());
  }
  // The More description is fixed text, independent of the button's label and its empty rect.
  const auto more = toolbar_button_spec({"More", {}, std::nullopt, 0, ToolbarMenu::More});
  EXPECT_EQ(more->description, "Open AutoSum, document settings, and formula-view actions");
}

// Letters, digits, reference punctuation and non-ASCII symbols are accepted. Every kind of space,
// including no-break (0xa0) and ideographic (0x3000), and every control character (0x1f, 0x7f,
// 0x9f) is refused.
TEST(NameBox, AcceptsPrintableCharactersAndStartsSelected) {
  for (const char32_t c : {U'A', U'1', U':', U'$', U'é', U'€'})
    EXPECT_TRUE(name_box_accepts_char(c));
  for (const char32_t c : {U' ', U'\t', U'\n', char32_t{0x1f}, char32_t{0x7f}, char32_t{0x9f},
                           char32_t{0xa0}, char32_t{0x3000}}) {
    EXPECT_FALSE(name_box_accepts_char(c)) << static_cast<std::uint32_t>(c);
  }
  // A new name box holds its text with all of it selected: anchor 0 and caret 3, the length of
  // "B12".
  const auto box = make_name_box("B12");
  EXPECT_EQ(box.id(), "sheet_name_box");
  EXPECT_EQ(box.value(), "B12");
  EXPECT_EQ(box.text_size(), 14.0f);
  EXPECT_EQ(box.core().anchor(), 0u);
  EXPECT_EQ(box.core().caret(), 3u);
}

TEST(AutoSum, CountsNumbersAndFormulas) {
  struct Case {
    const char* raw;
    bool counts;
  };
  // A cell counts as a plain number after trimming, which takes exponents, inf and NaN. It also
  // counts as a formula, but only when '=' is its very first character. Thousands separators,
  // percent signs, text and empty cells do not count.
  for (const Case c : {Case{"1", true}, Case{" 2.5 ", true}, Case{"-3e2", true}, Case{"inf", true},
                       Case{"NaN", true}, Case{"=A1", true}, Case{"", false}, Case{"x", false},
                       Case{"1,000", false}, Case{"12%", false}, Case{" =A1", false}}) {
    EXPECT_EQ(counts_for_autosum(c.raw), c.counts) << c.raw;
  }
  // Column 2 is C, and zero-based rows 6 and 8 become rows 7 and 9 in the formula.
  EXPECT_EQ(autosum_formula(2, 6, 8), "=SUM(C7:C9)");
}

// Only the last two commands are pinned: a fill of the panel's own shape, then a stroke 1 wide
// with miter limit 4. Whatever comes before them, the shadow, is only counted.
TEST(PanelChrome, ShadowGroundThenBorder) {
  zarn::ui::scene::Scene scene;
  const auto theme = zarn::ui::tokens::light_theme();
  const zarn::ui::RoundedRect panel{{10, 10, 110, 60}, 8};
  paint_panel_chrome(scene, panel, theme, zarn::ui::Affine::identity());
  const auto& commands = scene.commands();
  ASSERT_GE(commands.size(), 3u);
  const auto* ground = std::get_if<zarn::ui::scene::FillCmd>(&commands[commands.size() - 2]);
  ASSERT_TRUE(ground);
  EXPECT_EQ(ground->shape, zarn::ui::scene::Shape(panel));
  const auto* border = std::get_if<zarn::ui::scene::StrokeCmd>(&commands.back());
  ASSERT_TRUE(border);
  EXPECT_EQ(border->style.width, 1.0);
  EXPECT_EQ(border->style.miter_limit, 4.0);
}

}  // namespace
}  // namespace quillo
