#pragma once
// Bit masks of positions, a word of 64 positions at a time: the inner loops of conditional
// aggregates with criteria such as ">5".

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillo {

enum class CompareOp : std::uint8_t { Le, Ge, Ne, Lt, Gt, Eq };

// Sets bit p of `mask` (one word per 64 positions, resized to fit `count`) when
// `numbers[p] op operand` holds; bits past `count` are clear. NaN entries pass only Ne, so a
// caller that keeps NaN where a position has no number clears those bits for Ne itself.
void comparison_mask(const double* numbers, std::size_t count, CompareOp op, double operand,
                     std::vector<std::uint64_t>& mask);

// The sum of numbers[p] over the set bits p of `mask`, from 0. Only for integers whose
// magnitudes add up to at most 2^53: every partial sum is then exact, so the result is the
// same in any order of addition and the additions may run side by side.
double masked_integer_sum(const double* numbers, const std::vector<std::uint64_t>& mask);

}  // namespace quillo
