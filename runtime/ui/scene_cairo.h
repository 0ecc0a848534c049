#pragma once
// Replays a scene onto a Cairo context.

#include <cairo.h>

#include <expected>
#include <string>

#include "runtime/ui/scene.h"

namespace zarn::ui::scene {

enum class ReplayMode {
  Strict,     // an unbalanced pop or an unclosed layer is an error
  Resilient,  // stray pops are skipped and open layers are closed at the end
};

// Every command is drawn under `base` * its own transform. The context's state is restored
// afterwards.
std::expected<void, std::string> replay(const Scene& scene, cairo_t* cr, const Affine& base,
                                        ReplayMode mode);

}  // namespace zarn::ui::scene
