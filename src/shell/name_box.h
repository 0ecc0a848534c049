#pragma once
// The name box: the "Go to" field at the left of the formula row.

#include <string_view>

#include "runtime/ui/text_input.h"

namespace quillo {

// Printable characters only: no white space, nothing below 32 and nothing from 127 to 159.
bool name_box_accepts_char(char32_t c);

// A field holding `cell_name`, wholly selected, with the id "sheet_name_box".
zarn::ui::widget::text_input::TextInput make_name_box(std::string_view cell_name);

}  // namespace quillo
