#pragma once
// The fill engine: what the cells after a block of sources hold when the block is extended
// down a column or along a row. Pure: it reads only the sources it is given.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fill/fill_source.h"

namespace quillo {

// `count` cells in fill order. The steps are the offset between neighbouring cells of the fill
// direction: (0, 1) down, (1, 0) right. The first rule that fits the sources makes every cell:
// formula copies, numbers, dates, month and day names, text ending in a number, plain copies.
std::vector<FillCell> fill_series(std::span<const FillSource> sources, std::size_t count,
                                  std::int64_t column_step, std::int64_t row_step);

// Cell k repeats source k mod n, a formula with its relative references moved by the block's
// size times the repetition.
std::vector<FillCell> copy_fill_sources(std::span<const FillSource> sources, std::size_t count,
                                        std::int64_t column_step, std::int64_t row_step);

}  // namespace quillo
