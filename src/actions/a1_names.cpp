/*
 * Converts between zero-based column and row indices and A1 cell names such as "B3".
 * column_letters and column_from_letters are inverses over bijective base-26 letters, and
 * cell_name joins the letters to a one-based row. parse_cell_reference accepts optional dollar
 * markers and surrounding white space, splits the letters from the digits, and returns both
 * indices zero-based.
 */
#include "actions/a1_names.h"

#include <algorithm>

#include "model/number_text.h"
#include "model/unicode.h"

namespace quillo::a1 {
namespace {

bool is_ascii_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

// Base 26 with no zero digit: each step emits n % 26 as a letter, then subtracts one after
// dividing. For col 27, 27 % 26 gives 'B' and n becomes 0, which gives 'A', so the reversed result
// is "AB".
std::string column_letters(std::uint32_t col) {
  std::string out;
  std::uint64_t n = col;
  while (true) {
    out += static_cast<char>('A' + n % 26);
    if (n <= 25) break;
    n = n / 26 - 1;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

std::optional<std::uint32_t> column_from_letters(std::string_view letters) {
  if (letters.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : letters) {
    if (!is_ascii_letter(c)) return std::nullopt;
    const char upper = (c >= 'a') ? static_cast<char>(c - 'a' + 'A') : c;
    // Each letter counts 1 to 26, so "AA" accumulates 1, then 27, and returns 26. The input is
    // non-empty, so value is at least 1 and value - 1 cannot wrap.
    value = value * 26 + static_cast<std::uint64_t>(upper - 'A' + 1);
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value - 1);
}

std::string cell_name(std::uint32_t col, std::uint32_t row) {
  return column_letters(col) +
         integer_text(static_cast<std::uint64_t>(row == UINT32_MAX ? row : row + 1));
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_cell_reference(std::string_view text) {
  std::string_view rest = trim_white_space(text);
  // Only one leading '$' is dropped, so "$$B3" finds no letters and fails.
  if (!rest.empty() && rest.front() == '$') rest.remove_prefix(1);
  std::size_t letters = 0;
  while (letters < rest.size() && is_ascii_letter(rest[letters])) ++letters;
  if (letters == 0) return std::nullopt;
  const std::string_view column_part = rest.substr(0, letters);
  rest.remove_prefix(letters);
  if (!rest.empty() && rest.front() == '$') rest.remove_prefix(1);
  if (rest.empty() || !std::all_of(rest.begin(), rest.end(), is_ascii_digit)) return std::nullopt;
  const auto col = column_from_letters(column_part);
  const auto number = parse_unsigned(rest);
  // Row "0" is refused because text rows are 1-based. "$b$3" yields (1, 2).
  if (!col || !number || *number == 0 || *number > UINT32_MAX) return std::nullopt;
  return std::pair{*col, static_cast<std::uint32_t>(*number - 1)};
}

}  // namespace quillo::a1
