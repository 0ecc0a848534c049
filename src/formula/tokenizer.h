#pragma once
// Cuts formula text into tokens, and the character scanners that reference rewriting shares.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "model/cell_value.h"

namespace quillo {

struct Token {
  enum class Kind : std::uint8_t { Number, Text, Ident, Punct, Lt, Gt, Le, Ge, Eq, Ne };
  Kind kind = Kind::Punct;
  double number = 0;  // Number
  // Number: which number of the formula it is, counting from 1 in the order written.
  std::uint32_t constant = 0;
  std::string text;  // Text (without its quotes) and Ident (as written)
  char punct = 0;    // Punct: one of % & ( ) * + , - / : ^

  bool is_punct(char c) const { return kind == Kind::Punct && punct == c; }
};

// The tokens of the formula text behind its "="; "#ERROR!" for a character outside the token
// set, an unterminated string or a malformed number. An empty list is not an error here.
std::expected<std::vector<Token>, FormulaError> tokenize_formula(std::string_view text);

// Scanners over byte positions of UTF-8 text: each returns the position just after the run it
// passed over (or `pos` itself when the run is empty).

// ASCII digits and ".".
std::size_t scan_number_chars(std::string_view text, std::size_t pos);
// ASCII digits.
std::size_t scan_digits(std::string_view text, std::size_t pos);
// Characters of is_reference_char.
std::size_t scan_identifier_chars(std::string_view text, std::size_t pos);
// Unicode white space; a malformed byte ends the run.
std::size_t skip_whitespace(std::string_view text, std::size_t pos);
// "$", ASCII digits and ASCII letters (no "." and no "_"): the words reference rewriting reads.
std::size_t scan_reference_chars(std::string_view text, std::size_t pos);

// Identifier characters: ASCII letters and digits, "$", "." and "_".
bool is_reference_char(char c);

}  // namespace quillo
