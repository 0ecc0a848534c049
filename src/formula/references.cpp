#include "formula/references.h"

#include <algorithm>
#include <limits>

#include "formula/quoted_text.h"
#include "formula/tokenizer.h"
#include "model/number_text.h"
#include "runtime/text/utf8.h"

namespace quillo {

namespace utf8 = zarn::utf8;

namespace {

constexpr std::uint64_t kMaxU32 = std::numeric_limits<std::uint32_t>::max();

bool is_ascii_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}

struct Word {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// Advances `pos` to the end of the next reference candidate and returns its word: a run of
// "$", digits and letters that follows neither "." nor a digit (then it belongs to a number or
// to a name after a dot) and is not followed by "(" (a function name). String literals and
// everything else are passed over.
std::optional<Word> next_candidate(std::string_view text, std::size_t& pos) {
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '"') {
      pos = skip_quoted_text(text, pos);
      continue;
    }
    if (c != '$' && !is_ascii_letter(c)) {
      ++pos;
      continue;
    }
    const Word word{pos, scan_reference_chars(text, pos)};
    pos = word.end;
    if (word.begin > 0) {
      const char before = text[word.begin - 1];
      if (before == '.' || is_ascii_digit(before)) continue;
    }
    const std::size_t after = skip_whitespace(text, word.end);
    if (after < text.size() && text[after] == '(') continue;
    return word;
  }
  return std::nullopt;
}

// A reference token split into its parts: optional "$", letters, optional "$", digits, nothing
// else; the column and row number are read when they address a cell at all.
struct ReferenceToken {
  bool col_absolute = false;
  bool row_absolute = false;
  std::uint32_t col = 0;
  std::uint64_t row_number = 0;  // 1-based, as written
};

enum class TokenShape { NotReference, NoCell, Cell };

TokenShape read_reference_token(std::string_view token, ReferenceToken& out) {
  std::size_t i = 0;
  out.col_absolute = i < token.size() && token[i] == '$';
  if (out.col_absolute) ++i;
  const std::size_t letters_begin = i;
  while (i < token.size() && is_ascii_letter(token[i])) ++i;
  const std::string_view letters = token.substr(letters_begin, i - letters_begin);
  out.row_absolute = i < token.size() && token[i] == '$';
  if (out.row_absolute) ++i;
  const std::size_t digits_begin = i;
  while (i < token.size() && is_ascii_digit(token[i])) ++i;
  const std::string_view digits = token.substr(digits_begin, i - digits_begin);
  if (letters.empty() || digits.empty() || i != token.size()) return TokenShape::NotReference;
  const auto col = column_index_from_letters(letters);
  const auto row_number = parse_unsigned(digits);
  if (!col || !row_number || *row_number == 0 || *row_number > kMaxU32) return TokenShape::NoCell;
  out.col = *col;
  out.row_number = *row_number;
  return TokenShape::Cell;
}

std::string write_reference_token(const ReferenceToken& token) {
  std::string out;
  if (token.col_absolute) out += '$';
  out += column_letters(token.col);
  if (token.row_absolute) out += '$';
  out += integer_text(token.row_number);
  return out;
}

// value + delta within [lo, hi], without overflow for any delta.
std::uint64_t clamped_add(std::uint64_t value, std::int64_t delta, std::uint64_t lo,
                          std::uint64_t hi) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(static_cast<std::int64_t>(value), delta, &sum)) {
    return delta < 0 ? lo : hi;
  }
  if (sum < static_cast<std::int64_t>(lo)) return lo;
  if (static_cast<std::uint64_t>(sum) > hi) return hi;
  return static_cast<std::uint64_t>(sum);
}

// Copies `input` behind its "=", passing each reference candidate through `adjust`, which gives
// the replacement or nothing to keep the word as written.
template <class Adjust>
std::string rewrite_candidates(std::string_view input, Adjust adjust) {
  if (input.empty() || input.front() != '=') return std::string(input);
  std::string out;
  out.reserve(input.size() + 16);
  std::size_t copied = 0;
  std::size_t pos = 1;
  while (const auto word = next_candidate(input, pos)) {
    const std::string_view text = input.substr(word->begin, word->end - word->begin);
    if (auto replacement = adjust(text)) {
      out.append(input.substr(copied, word->begin - copied));
      out += *replacement;
      copied = word->end;
    }
  }
  out.append(input.substr(copied));
  return out;
}

enum class Axis { Row, Column };

// The adjuster of one structural change: a reference in the deleted line becomes "#REF!", one
// past it moves back; one at or past an inserted line moves on. Unchanged tokens stay as written.
std::optional<std::string> adjust_token(std::string_view text, Axis axis, bool insert,
                                        std::uint32_t index) {
  ReferenceToken token;
  if (read_reference_token(text, token) != TokenShape::Cell) return std::nullopt;
  const std::uint64_t at = axis == Axis::Row ? token.row_number - 1 : token.col;
  if (insert) {
    if (at < index) return std::string(text);
  } else {
    if (at == index) return std::string("#REF!");
    if (at < index) return std::string(text);
  }
  if (axis == Axis::Row) {
    token.row_number = insert ? std::min(token.row_number + 1, kMaxU32) : token.row_number - 1;
  } else {
    // A column read from letters is at most 2^32 - 2, so it has room to grow by one.
    token.col = insert
                    ? static_cast<std::uint32_t>(std::min<std::uint64_t>(token.col + 1ULL, kMaxU32))
                    : token.col - 1;
  }
  return write_reference_token(token);
}

std::string rewrite_for(std::string_view input, Axis axis, bool insert, std::uint32_t index) {
  return rewrite_candidates(input, [&](std::string_view word) {
    auto adjusted = adjust_token(word, axis, insert, index);
    // Keep the original bytes when nothing moved.
    if (adjusted && *adjusted == word) return std::optional<std::string>();
    return adjusted;
  });
}

}  // namespace

std::optional<ReferenceWords> next_formula_reference(std::string_view formula, std::size_t& pos) {
  while (const auto word = next_candidate(formula, pos)) {
    ReferenceWords found;
    found.first = formula.substr(word->begin, word->end - word->begin);
    const auto first = parse_cell_reference(found.first);
    if (!first) continue;
    found.begin = word->begin;
    found.end = word->end;
    found.first_cell = found.second_cell = *first;
    const std::size_t colon = skip_whitespace(formula, word->end);
    if (colon < formula.size() && formula[colon] == ':') {
      const std::size_t second_begin = skip_whitespace(formula, colon + 1);
      const std::size_t second_end = scan_reference_chars(formula, second_begin);
      const std::string_view second = formula.substr(second_begin, second_end - second_begin);
      if (const auto cell = second.empty() ? std::nullopt : parse_cell_reference(second)) {
        found.second = second;
        found.second_cell = *cell;
        found.end = second_end;
      }
    }
    pos = found.end;
    return found;
  }
  return std::nullopt;
}

std::vector<FormulaReference> find_formula_references(std::string_view formula) {
  std::vector<FormulaReference> found;
  // Character positions are counted incrementally, so long texts stay linear.
  std::size_t counted_bytes = 0;
  std::size_t counted_chars = 0;
  const auto char_index = [&](std::size_t byte) {
    counted_chars += utf8::char_count(formula.substr(counted_bytes, byte - counted_bytes));
    counted_bytes = byte;
    return counted_chars;
  };
  std::size_t pos = 0;
  while (const auto words = next_formula_reference(formula, pos)) {
    const CellCoord first = words->first_cell;
    const CellCoord second = words->second_cell;
    FormulaReference reference;
    reference.c0 = std::min(first.col, second.col);
    reference.r0 = std::min(first.row, second.row);
    reference.c1 = std::max(first.col, second.col);
    reference.r1 = std::max(first.row, second.row);
    reference.text = format_cell_address(reference.c0, reference.r0);
    if (!words->second.empty()) {
      reference.text += ':';
      reference.text += format_cell_address(reference.c1, reference.r1);
    }
    reference.start = char_index(words->begin);
    reference.end = char_index(words->end);
    found.push_back(std::move(reference));
  }
  return found;
}

std::string shift_formula_references(std::string_view input, std::int64_t dc, std::int64_t dr) {
  if (dc == 0 && dr == 0) return std::string(input);
  return rewrite_candidates(input, [&](std::string_view word) -> std::optional<std::string> {
    ReferenceToken token;
    // A token that addresses no cell stays as written, so shifting never revives it.
    if (read_reference_token(word, token) != TokenShape::Cell || token.col >= kGridColumns) {
      return std::nullopt;
    }
    if (!token.col_absolute)
      token.col = static_cast<std::uint32_t>(clamped_add(token.col, dc, 0, kMaxU32));
    if (!token.row_absolute) token.row_number = clamped_add(token.row_number, dr, 1, kMaxU32);
    return write_reference_token(token);
  });
}

std::string rewrite_formula_for_row_delete(std::string_view input, std::uint32_t row) {
  return rewrite_for(input, Axis::Row, false, row);
}
std::string rewrite_formula_for_row_insert(std::string_view input, std::uint32_t row) {
  return rewrite_for(input, Axis::Row, true, row);
}
std::string rewrite_formula_for_column_delete(std::string_view input, std::uint32_t col) {
  return rewrite_for(input, Axis::Column, false, col);
}
std::string rewrite_formula_for_column_insert(std::string_view input, std::uint32_t col) {
  return rewrite_for(input, Axis::Column, true, col);
}

std::optional<std::string> adjust_reference_for_row_delete(std::string_view token,
                                                           std::uint32_t row) {
  return adjust_token(token, Axis::Row, false, row);
}
std::optional<std::string> adjust_reference_for_row_insert(std::string_view token,
                                                           std::uint32_t row) {
  return adjust_token(token, Axis::Row, true, row);
}
std::optional<std::string> adjust_reference_for_column_delete(std::string_view token,
                                                              std::uint32_t col) {
  return adjust_token(token, Axis::Column, false, col);
}
std::optional<std::string> adjust_reference_for_column_insert(std::string_view token,
                                                              std::uint32_t col) {
  return adjust_token(token, Axis::Column, true, col);
}

std::optional<CellCoord> row_delete_adjust(std::uint32_t row, CellCoord cell) {
  if (cell.row == row) return std::nullopt;
  if (cell.row > row) --cell.row;
  return cell;
}

std::optional<CellCoord> column_delete_adjust(std::uint32_t col, CellCoord cell) {
  if (cell.col == col) return std::nullopt;
  if (cell.col > col) --cell.col;
  return cell;
}

}  // namespace quillo
