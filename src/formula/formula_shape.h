#pragma once
// The shape of a formula: its text with every cell reference replaced by its relative form
// (offsets from the formula's cell for parts without "$"). Formulas of the same shape parse to
// the same tree under parse_formula_at, so a recalculation parses each shape once.

#include <string>
#include <string_view>

#include "model/cell_address.h"

namespace quillo {

// Writes the shape of `text` (behind its "=") at `origin` into `key`; false when the text has
// bytes that a shape could not tell apart from a reference, and must be parsed on its own.
bool formula_shape_key(std::string_view text, CellCoord origin, std::string& key);

}  // namespace quillo
