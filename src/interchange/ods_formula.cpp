// Formula references rewritten into OpenFormula's bracketed form for the ODS export.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "interchange/ods_export.h"
#include "model/cell_address.h"
#include "model/unicode.h"
#include "model/utf8.h"

namespace quillo {

namespace {

bool is_ascii_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_word_char(char c) {
  return c == '$' || is_ascii_letter(c) || is_ascii_digit(c);
}

std::size_t word_end(std::string_view text, std::size_t pos) {
  while (pos < text.size() && is_word_char(text[pos])) ++pos;
  return pos;
}

std::size_t skip_white_space(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    const auto decoded = utf8_decode(text, pos);
    if (!decoded || !is_white_space(decoded->code)) break;
    pos += decoded->length;
  }
  return pos;
}

// Scans like the formula bar's reference colouring: string literals are skipped, a word right
// after "." or a digit belongs to a number or a name, a word before "(" is a function, and a
// word that reads as a cell is a reference, joined by ":" to a second cell into a range.
std::string rewrite_references(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '"') {
      const std::size_t close = text.find('"', pos + 1);
      const std::size_t end = close == std::string_view::npos ? text.size() : close + 1;
      out.append(text.substr(pos, end - pos));
      pos = end;
      continue;
    }
    if (c != '$' && !is_ascii_letter(c)) {
      out += c;
      ++pos;
      continue;
    }
    const std::size_t end = word_end(text, pos);
    const std::string_view word = text.substr(pos, end - pos);
    const char before = pos > 0 ? text[pos - 1] : '\0';
    const bool after_number_or_dot = before == '.' || is_ascii_digit(before);
    const std::size_t next = skip_white_space(text, end);
    const bool function = next < text.size() && text[next] == '(';
    const auto first = after_number_or_dot || function ? std::nullopt : parse_cell_reference(word);
    if (!first) {
      out.append(word);
      pos = end;
      continue;
    }
    if (next < text.size() && text[next] == ':') {
      const std::size_t second_start = skip_white_space(text, next + 1);
      const std::size_t second_end = word_end(text, second_start);
      const auto second =
          second_end > second_start
              ? parse_cell_reference(text.substr(second_start, second_end - second_start))
              : std::nullopt;
      if (second) {
        const std::uint32_t c0 = std::min(first->col, second->col);
        const std::uint32_t c1 = std::max(first->col, second->col);
        const std::uint32_t r0 = std::min(first->row, second->row);
        const std::uint32_t r1 = std::max(first->row, second->row);
        out += "[.";
        out += format_cell_address(c0, r0);
        out += ":.";
        out += format_cell_address(c1, r1);
        out += ']';
        pos = second_end;
        continue;
      }
    }
    out += "[.";
    out += format_cell_address(first->col, first->row);
    out += ']';
    pos = end;
  }
  return out;
}

}  // namespace

std::string ods_formula(std::string_view formula) {
  if (!formula.empty() && formula.front() == '=') formula.remove_prefix(1);
  return "of:=" + rewrite_references(formula);
}

}  // namespace quillo
