#pragma once
// The colours that tell a formula's references apart, in the cells and in the formula text.

#include <cstddef>
#include <span>
#include <vector>

#include "formula/references.h"
#include "runtime/ui/color.h"

namespace quillo {

// The colour of the n-th distinct reference; seven colours repeat.
zarn::ui::Color reference_color(std::size_t index);

// For each reference, the position of its text among the distinct texts in order of first
// appearance, so that equal references share a colour.
std::vector<std::size_t> distinct_strings(std::span<const FormulaReference> references);

}  // namespace quillo
