/*
 * Shifts the relative cell references of a shared formula by a column and row offset.
 * shift_shared_formula copies quoted strings, quoted sheet names and bracketed parts whole, and
 * splits the rest into words made of '$', letters and digits. shifted_token rewrites a word only
 * if it parses as an A1 reference inside 16,384 columns and 1,048,576 rows. A part marked absolute
 * with '$' stays fixed.
 */
#include "interchange/xlsx/xlsx_shared_formula.h"

#include <algorithm>
#include <optional>

#include "formula/quoted_text.h"
#include "model/cell_address.h"

namespace quillo {
namespace {

constexpr std::int64_t kColumns = 16'384;
constexpr std::int64_t kRows = 1'048'576;

bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The word rewritten when it is a cell reference token inside the grid.
std::optional<std::string> shifted_token(std::string_view word, std::int64_t dc, std::int64_t dr) {
  // The accepted shape is an optional '$', 1 to 3 letters, an optional '$', 1 to 7 digits and
  // nothing else, so "SUM", "A1B" and "ABCD1" are left alone.
  std::size_t pos = 0;
  const bool absolute_column = pos < word.size() && word[pos] == '$';
  if (absolute_column) ++pos;
  const std::size_t letters_start = pos;
  while (pos < word.size() && is_letter(word[pos])) ++pos;
  const std::size_t letters_end = pos;
  const bool absolute_row = pos < word.size() && word[pos] == '$';
  if (absolute_row) ++pos;
  const std::size_t digits_start = pos;
  while (pos < word.size() && is_digit(word[pos])) ++pos;
  if (pos != word.size() || letters_end == letters_start || digits_start == pos ||
      letters_end - letters_start > 3 || pos - digits_start > 7) {
    return std::nullopt;
  }
  // At most three letters, so the number is exact.
  std::int64_t column =
      static_cast<std::int64_t>(*column_number_from_letters(
          word.substr(letters_start, letters_end - letters_start), kColumns + 1)) -
      1;
  std::int64_t row = 0;
  for (std::size_t i = digits_start; i < pos; ++i) row = row * 10 + (word[i] - '0');
  // Columns past the last one and rows outside 1 to 1,048,576 are not references.
  if (column >= kColumns || row < 1 || row > kRows) return std::nullopt;

  // A shift clamps at column A and row 1: B3 moved by dc = -5 and dr = -1 becomes A2. There is no
  // clamp at the upper end.
  if (!absolute_column) column = std::max<std::int64_t>(0, column + dc);
  if (!absolute_row) row = std::max<std::int64_t>(1, row + dr);
  std::string letters;
  // Letters are bijective base 26, built from the right: column 27 gives 'B', then 27 / 26 - 1 = 0
  // gives 'A', so "AB".
  for (std::int64_t n = column;; n = n / 26 - 1) {
    letters.insert(letters.begin(), static_cast<char>('A' + n % 26));
    if (n < 26) break;
  }
  std::string out;
  if (absolute_column) out += '$';
  out += letters;
  if (absolute_row) out += '$';
  out += std::to_string(row);
  return out;
}

}  // namespace

std::string shift_shared_formula(std::string_view formula, std::int64_t dc, std::int64_t dr) {
  std::string out;
  out.reserve(formula.size() + 8);
  std::size_t pos = 0;
  while (pos < formula.size()) {
    const char c = formula[pos];
    if (c == '"' || c == '\'' || c == '[') {
      // Literals, quoted sheet names and structured references are copied whole.
      const std::size_t stop = skip_quoted_text(formula, pos);
      out.append(formula.substr(pos, stop - pos));
      pos = stop;
      continue;
    }
    if (c != '$' && !is_letter(c)) {
      out += c;
      ++pos;
      continue;
    }
    std::size_t end = pos;
    while (end < formula.size() &&
           (formula[end] == '$' || is_letter(formula[end]) || is_digit(formula[end]))) {
      ++end;
    }
    const std::string_view word = formula.substr(pos, end - pos);
    const char before = pos > 0 ? formula[pos - 1] : '\0';
    std::size_t next = end;
    while (next < formula.size() && (formula[next] == ' ' || formula[next] == '\t')) ++next;
    const char after = next < formula.size() ? formula[next] : '\0';
    // A word that follows '.', '_' or a digit, or is followed (after spaces) by '(', '!' or '[',
    // is left unshifted. So "LOG10(" stays, although LOG10 on its own would parse as a cell.
    const bool candidate = before != '.' && before != '_' && !is_digit(before) && after != '(' &&
                           after != '!' && after != '[';
    const auto shifted = candidate ? shifted_token(word, dc, dr) : std::nullopt;
    out.append(shifted ? std::string_view(*shifted) : word);
    pos = end;
  }
  return out;
}

}  // namespace quillo
