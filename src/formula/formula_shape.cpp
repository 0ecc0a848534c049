#include "formula/formula_shape.h"

#include <cstring>

#include "formula/tokenizer.h"

namespace quillo {

namespace {

// Marks a reference in a key; it never stands for itself outside string literals.
constexpr char kReferenceMark = '\x01';

bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_ascii_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The cell that `ident` names, with "$" flags, as parse_cell_reference reads it, for references
// inside the grid; the caller asks parse_cell_reference about the rest.
struct Reference {
  std::uint32_t col = 0;
  std::uint32_t row = 0;
  bool col_absolute = false;
  bool row_absolute = false;
};

bool read_reference(std::string_view ident, Reference& ref) {
  std::size_t i = 0;
  if (i < ident.size() && ident[i] == '$') ref.col_absolute = true, ++i;
  const std::size_t letters_start = i;
  std::uint64_t col = 0;
  while (i < ident.size() && is_ascii_letter(ident[i])) {
    col = col * 26 + static_cast<std::uint64_t>((ident[i] | 0x20) - 'a' + 1);
    if (col > 16384) return false;
    ++i;
  }
  if (i == letters_start) return false;
  if (i < ident.size() && ident[i] == '$') ref.row_absolute = true, ++i;
  const std::size_t digits_start = i;
  std::uint64_t row = 0;
  while (i < ident.size() && is_ascii_digit(ident[i])) {
    row = row * 10 + static_cast<std::uint64_t>(ident[i] - '0');
    if (row > 1048576) return false;
    ++i;
  }
  if (i == digits_start || i != ident.size() || row == 0) return false;
  ref.col = static_cast<std::uint32_t>(col - 1);
  ref.row = static_cast<std::uint32_t>(row - 1);
  return true;
}

void append_u32(std::string& key, std::uint32_t x) {
  char bytes[4];
  std::memcpy(bytes, &x, 4);
  key.append(bytes, 4);
}

}  // namespace

bool formula_shape_key(std::string_view text, CellCoord origin, std::string& key) {
  key.clear();
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == kReferenceMark) return false;
    if (c == '"') {
      const std::size_t close = scan_to_closing_quote(text, pos + 1);
      if (close == text.size()) return false;
      key.append(text.substr(pos, close + 1 - pos));
      pos = close + 1;
      continue;
    }
    if (is_ascii_digit(c) || c == '.') {
      // The tokenizer's number, exponent included, so no letter of it is read as a name.
      std::size_t end = scan_number_chars(text, pos);
      if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        const std::size_t digits_end = scan_digits(text, exponent);
        if (digits_end > exponent) end = digits_end;
      }
      key.append(text.substr(pos, end - pos));
      pos = end;
      continue;
    }
    if (is_ascii_letter(c) || c == '$' || c == '_') {
      const std::size_t end = scan_identifier_chars(text, pos);
      const std::string_view ident = text.substr(pos, end - pos);
      pos = end;
      Reference ref;
      // A name followed by "(" is a function, whatever it looks like.
      const std::size_t next = skip_whitespace(text, pos);
      if (next < text.size() && text[next] == '(') {
        key.append(ident);
      } else if (read_reference(ident, ref)) {
        key.push_back(kReferenceMark);
        key.push_back(static_cast<char>(ref.col_absolute | ref.row_absolute << 1));
        append_u32(key, ref.col_absolute ? ref.col : ref.col - origin.col);
        append_u32(key, ref.row_absolute ? ref.row : ref.row - origin.row);
      } else if (parse_cell_reference(ident)) {
        return false;  // a reference beyond the cheap cases: parsed on its own
      } else {
        key.append(ident);
      }
      continue;
    }
    key.push_back(c);
    ++pos;
  }
  return true;
}

}  // namespace quillo
