#pragma once
// The series rules of fill_series, each giving every cell or nothing when the sources do not
// fit it. Callers pass at least one source.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fill/fill_source.h"

namespace quillo {

std::optional<std::vector<FillCell>> number_series(std::span<const FillSource> sources,
                                                   std::size_t count);
std::optional<std::vector<FillCell>> date_series(std::span<const FillSource> sources,
                                                 std::size_t count);
std::optional<std::vector<FillCell>> list_series(std::span<const FillSource> sources,
                                                 std::size_t count);
std::optional<std::vector<FillCell>> trailing_number_series(std::span<const FillSource> sources,
                                                            std::size_t count);

// Room for the results without trusting a huge count up front.
void reserve_fill_cells(std::vector<FillCell>& cells, std::size_t count);

}  // namespace quillo
