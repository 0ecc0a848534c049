#pragma once
// Whether a parsed formula means to the engine what it says: a formula that calls a function the
// engine lacks, or uses a range where the engine reads one value, shows an error here that it
// would not show where it was written.

#include "formula/expr.h"

namespace quillo {

// Every function the tree calls is one the engine has, and every range stands where a function
// reads a range. A range as an operand, as an argument that takes one value or as the whole
// formula reads as "#VALUE!" here, where other programs pick one of its cells.
bool evaluates_as_written(const Expr& root);

}  // namespace quillo
