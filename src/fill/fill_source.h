#pragma once
// What the fill engine reads from a source cell and what it gives for a filled cell.

#include <cstddef>
#include <string>
#include <string_view>

#include "model/cell_value.h"
#include "model/number_format.h"

namespace quillo {

struct FillSource {
  std::string raw;  // the raw input, empty when the cell has none
  CellValue value;
  NumberFormat format;
};

struct FillCell {
  std::string raw;
  NumberFormat format;

  friend bool operator==(const FillCell&, const FillCell&) = default;
};

// The value's text, or the trimmed raw input when the value is Empty.
std::string cell_display_text(const FillSource& source);

// ASCII digits at the end of `text`.
std::size_t count_trailing_digits(std::string_view text);

}  // namespace quillo
