#pragma once
// The document of an interactive run: empty at first; the application's first frame loads its
// saved workbook into it.

#include <expected>
#include <string>

#include "runtime/ui/state.h"

namespace zarn::ui::persist {

std::expected<state::DocumentPtr, std::string> open();

}  // namespace zarn::ui::persist
