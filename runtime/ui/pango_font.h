#pragma once
// Shared Pango set-up for measuring and drawing, so that a width measured by the text
// renderer is the width the replayed scene draws: the same font options, no hinting of
// metrics and no rounding of glyph positions.

#include <pango/pangocairo.h>

#include "runtime/ui/scene.h"

namespace zarn::ui::pango_font {

// Applies the toolkit's font options to a Pango context.
void configure_context(PangoContext* context);

// A font description owned by the caller (free with pango_font_description_free).
PangoFontDescription* describe(const scene::Font& font);

// A layout for `text` in `font` on a context configured as above; caller unrefs it.
PangoLayout* make_layout(PangoContext* context, std::string_view text, const scene::Font& font);

}  // namespace zarn::ui::pango_font
