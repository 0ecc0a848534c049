#pragma once
// The value of a cell's raw input when it is not a formula, and the raw input that keeps a text
// a text.
//
// A raw input that begins with an apostrophe and has more after it is the text after the
// apostrophe, whatever that text looks like: "'0123" is the text 0123, "'=1+1" the text =1+1.
// Quoted typing and texts from XLSX and ODS files are stored this way, so that they evaluate,
// show and export as the texts they are.

#include <string>
#include <string_view>

#include "model/cell_value.h"

namespace quillo {

// Empty for blank input; a number for a decimal number or a percentage; a truth value for TRUE
// or FALSE in any case; the text after the apostrophe of a quoted input; otherwise the input as
// text, untrimmed.
CellValue literal_cell_value(std::string_view raw);

// The raw input whose value is the text `text`: the text itself when it reads as that text,
// otherwise the text behind an apostrophe.
std::string text_cell_input(std::string_view text);

}  // namespace quillo
