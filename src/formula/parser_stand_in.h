#pragma once
// Temporary formula parser, replaced by the real one when it lands.

#include <expected>
#include <string_view>

#include "formula/expr.h"
#include "model/cell_value.h"

namespace quillo {

std::expected<ExprPtr, FormulaError> parse_formula(std::string_view text);

}  // namespace quillo
