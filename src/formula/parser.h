#pragma once
// Formula text (behind its "=") to an expression tree.

#include <expected>
#include <string_view>

#include "formula/expr.h"
#include "model/cell_address.h"
#include "model/cell_value.h"

namespace quillo {

// The tree, or the first fault met: "#ERROR!" for syntax, "#NAME?" for a bare name that is no
// reference, "#REF!" for a malformed range end. Parsing keeps its pending work on the heap, so
// arbitrarily deep nesting cannot exhaust the stack; consumers of the tree must walk it without
// unbounded recursion as well.
std::expected<ExprPtr, FormulaError> parse_formula(std::string_view text);

// The same tree for the formula of the cell `origin`, with the parts of references written
// without "$" held relative to it (see RelativePart).
std::expected<ExprPtr, FormulaError> parse_formula_at(std::string_view text, CellCoord origin);

}  // namespace quillo
