/*
 * Builds the accessibility node for a toolbar button: a focusable button with a name, description,
 * id and the button's on-screen rectangle. A button with a menu is described by that menu, one
 * without falls back to its command, and any other button gets no node.
 */
#include "shell/toolbar_access.h"

#include <string_view>

#include "shell/access_ids.h"

namespace quillo {
namespace {

struct ButtonText {
  std::string_view name;
  std::string_view id;
  std::string_view description;
};

std::optional<ButtonText> button_text(const ToolbarButtonHit& button) {
  // The menu is checked first, so a menu button is never described by its command;
  // ToolbarMenu::None falls through to the command checks.
  switch (button.menu) {
    case ToolbarMenu::File:
      return ButtonText{"File menu", access_id::kFileMenu, "Open file and interchange actions"};
    case ToolbarMenu::Format:
      return ButtonText{"Format menu", access_id::kFormatMenu,
                        "Apply a number or text format to the selection"};
    case ToolbarMenu::More:
      return ButtonText{"More sheet actions", access_id::kMoreMenu,
                        "Open AutoSum, document settings, and formula-view actions"};
    case ToolbarMenu::None:
      break;
  }
  if (button.command == MenuCode::DocumentSettings) {
    return ButtonText{"Document settings", access_id::kSettings,
                      "Set workbook-wide currency, date, and time conventions"};
  }
  if (button.command == MenuCode::AutoSum) {
    return ButtonText{"AutoSum", access_id::kAutoSum,
                      "Insert a sum for the numeric run above the active cell"};
  }
  return std::nullopt;
}

}  // namespace

std::optional<zarn::ui::a11y::AccessNode> toolbar_button_spec(const ToolbarButtonHit& button) {
  const auto text = button_text(button);
  if (!text) return std::nullopt;
  zarn::ui::a11y::AccessNode node(zarn::ui::a11y::Role::Button, std::string(text->name));
  node.description = std::string(text->description);
  node.set_id(text->id);
  // Bounds are the hit rectangle, so an assistive tool reports the button where it is drawn.
  node.bounds = button.rect;
  node.focusable = true;
  return node;
}

}  // namespace quillo
