/*
 * Builds the name box: a text input that filters typed characters through name_box_accepts_char
 * and opens with the cell name wholly selected.
 */
#include "shell/name_box.h"

#include "model/unicode.h"

namespace quillo {

bool name_box_accepts_char(char32_t c) {
  return c >= 32 && !(c >= 127 && c <= 159) && !is_white_space(c);
}

zarn::ui::widget::text_input::TextInput make_name_box(std::string_view cell_name) {
  zarn::ui::widget::text_input::TextInput box(cell_name, name_box_accepts_char, "sheet_name_box");
  box.set_text_size(14.0f);
  if (!cell_name.empty()) box.set_selection(0, box.value().size());
  return box;
}

}  // namespace quillo
