#pragma once
// The chrome under every popup panel: shadow, ground and a hairline border.

#include "runtime/ui/geometry.h"
#include "runtime/ui/scene.h"
#include "runtime/ui/tokens.h"

namespace quillo {

// `transform` maps logical units to the scene (it carries the display scale).
void paint_panel_chrome(zarn::ui::scene::Scene& scene, const zarn::ui::RoundedRect& panel,
                        const zarn::ui::tokens::Theme& theme, const zarn::ui::Affine& transform);

}  // namespace quillo
