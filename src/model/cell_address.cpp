/*
 * Converts between A1 text and 0-based cell coordinates. Parsing splits off the letters and the
 * row digits, each optionally behind a "$", and hands the letters to column_index_from_letters,
 * which builds on the header's capped column_number_from_letters. Formatting joins column_letters
 * with the 1-based row number.
 */
#include "model/cell_address.h"

#include <algorithm>
#include <limits>

#include "model/number_text.h"
#include "model/unicode.h"

namespace quillo {

namespace {

bool is_ascii_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void remove_dollar(std::string_view& text) {
  if (!text.empty() && text.front() == '$') text.remove_prefix(1);
}

}  // namespace

std::optional<CellCoord> parse_cell_reference(std::string_view text) {
  text = trim_white_space(text);
  remove_dollar(text);
  std::size_t letters = 0;
  while (letters < text.size() && is_ascii_letter(text[letters])) ++letters;
  if (letters == 0) return std::nullopt;
  std::string_view digits = text.substr(letters);
  remove_dollar(digits);
  // parse_unsigned refuses an empty text and anything but ASCII digits.
  const auto number = parse_unsigned(digits);
  // Row "0" is refused because rows are 1-based in text; "B3" gives 3 and so row 2.
  if (!number || *number == 0 || *number > std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  const auto col = column_index_from_letters(text.substr(0, letters));
  if (!col) return std::nullopt;
  return CellCoord{*col, static_cast<std::uint32_t>(*number - 1)};
}

std::string column_letters(std::uint32_t col) {
  std::string out;
  std::uint32_t n = col;
  while (true) {
    // Bijective base 26, least significant letter first, then reversed. For 27, 27 % 26 is 1,
    // giving "B", and n becomes 0, giving "A", so the result is "AB". The minus one is why 26 is
    // "AA" and not "BA".
    out.push_back(static_cast<char>('A' + n % 26));
    if (n <= 25) break;
    n = n / 26 - 1;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

std::optional<std::uint32_t> column_index_from_letters(std::string_view letters) {
  constexpr std::uint64_t kLast = std::numeric_limits<std::uint32_t>::max();
  const auto number = column_number_from_letters(letters, kLast + 1);
  if (!number || *number > kLast) return std::nullopt;
  return static_cast<std::uint32_t>(*number - 1);
}

std::string format_cell_address(std::uint32_t col, std::uint32_t row) {
  const std::uint64_t number =
      std::min<std::uint64_t>(std::uint64_t{row} + 1, std::numeric_limits<std::uint32_t>::max());
  return column_letters(col) + integer_text(number);
}

bool range_in_grid(std::uint32_t c0, std::uint32_t r0, std::uint32_t c1, std::uint32_t r1) {
  return c0 <= c1 && c1 < kGridColumns && r0 <= r1 && r1 < kGridRows;
}

}  // namespace quillo
