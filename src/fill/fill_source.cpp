/*
 * Gives the fill rules the text a source cell shows and the number of ASCII digits that end a
 * text.
 */
#include "fill/fill_source.h"

#include "model/unicode.h"

namespace quillo {

std::string cell_display_text(const FillSource& source) {
  if (!source.value.is_empty()) return value_to_text(source.value);
  return std::string(trim_white_space(source.raw));
}

std::size_t count_trailing_digits(std::string_view text) {
  std::size_t count = 0;
  // The scan runs from the end: "Item09" gives 2, and "" or "Item" gives 0.
  while (count < text.size()) {
    const char c = text[text.size() - 1 - count];
    if (c < '0' || c > '9') break;
    ++count;
  }
  return count;
}

}  // namespace quillo
