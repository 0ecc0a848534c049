#pragma once
// Measuring the shell's fonts and labels with the frame's renderer and theme, so layout works
// from real widths; the installed metrics change only when a measurement does.

#include <span>
#include <string>
#include <vector>

#include "grid/ui_metrics.h"
#include "model/conventions.h"
#include "runtime/ui/text_render.h"
#include "runtime/ui/tokens.h"

namespace quillo {

// Every label layout folds over: the toolbar's (with their menu suffix), the sheet names, the
// menus' items, the tab menu's, the settings panel's and "Colour".
std::vector<std::string> measured_labels(std::span<const std::string> sheet_names,
                                         const EffectiveConventions& conventions);

UiMetrics measure_ui_metrics(const zarn::ui::text_render::TextRenderer& renderer,
                             const zarn::ui::tokens::Theme& theme,
                             std::span<const std::string> labels);

// Fields compared exactly, the label widths by contents, then the grid's metrics.
bool same_ui_metrics(const UiMetrics& a, const UiMetrics& b);

}  // namespace quillo
