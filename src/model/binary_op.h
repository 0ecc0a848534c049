#pragma once
#include <cstdint>

namespace quillo {

// The binary operators of formulas, in their stored order.
enum class BinaryOp : std::uint8_t { Add, Sub, Mul, Div, Pow, Concat, Eq, Ne, Lt, Gt, Le, Ge };

}  // namespace quillo
