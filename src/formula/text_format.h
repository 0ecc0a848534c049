#pragma once
// TEXT's own small format language: number formats with decimals, grouping, percent and a
// leading dollar, and date-time formats built from y, m, d, h, s and am/pm tokens.

#include <optional>
#include <string>
#include <string_view>

namespace quillo {

// The rendering of `x` under `format`; nothing when it would be longer than `max_bytes`.
std::optional<std::string> format_text_function(std::string_view format, double x,
                                                std::size_t max_bytes);

}  // namespace quillo
