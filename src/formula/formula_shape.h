#pragma once
// The shape of a formula: its text with every cell reference replaced by its relative form
// (offsets from the formula's cell for parts without "$") and every number by a placeholder.
// Formulas of the same shape parse to the same tree under parse_formula_at, but for the values
// of their numbers, so a recalculation parses each shape once and each cell supplies its own
// numbers.

#include <string>
#include <string_view>
#include <vector>

#include "model/cell_address.h"

namespace quillo {

// Writes the shape of `text` (behind its "=") at `origin` into `key` and appends the values of
// its numbers, in the order written, to `constants`; false when the text has a string without
// its closing quote, a number that does not read or a reference written in a form the shape
// does not read, and must be parsed on its own (`constants` may then hold some of its numbers).
bool formula_shape_key(std::string_view text, CellCoord origin, std::string& key,
                       std::vector<double>& constants);

// Whether `text` at `origin` has the shape `key`, read without writing a key; its numbers are
// appended to `constants` (some of them also when it has not).
bool has_shape_key(std::string_view text, CellCoord origin, std::string_view key,
                   std::vector<double>& constants);

}  // namespace quillo
