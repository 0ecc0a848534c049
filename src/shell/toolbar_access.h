#pragma once
// The accessible descriptions of the toolbar buttons.

#include <optional>

#include "runtime/ui/a11y.h"
#include "shell/chrome_layout.h"

namespace quillo {

// By the button's menu, else its command; none for a button without a description.
std::optional<zarn::ui::a11y::AccessNode> toolbar_button_spec(const ToolbarButtonHit& button);

}  // namespace quillo
