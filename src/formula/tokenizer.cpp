/*
 * Splits formula text into tokens in one left-to-right pass and supplies the byte scanners that
 * reference rewriting reuses. Each step skips white space, then tries in order a quoted string,
 * one-character punctuation, comparison operators, a number and an identifier; any other byte
 * fails the whole formula. Number tokens get a running constant index. Only white space is decoded
 * as UTF-8; everything else is matched byte by byte against ASCII.
 */
#include "formula/tokenizer.h"

#include "formula/quoted_text.h"
#include "model/number_text.h"
#include "model/unicode.h"
#include "runtime/text/utf8.h"

namespace quillo {

namespace utf8 = zarn::utf8;

namespace {

bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_ascii_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

template <class Pred>
std::size_t scan_while(std::string_view text, std::size_t pos, Pred pred) {
  while (pos < text.size() && pred(text[pos])) ++pos;
  return pos;
}

// Length of the white-space character at `pos`, or 0 when there is none.
std::size_t white_space_length(std::string_view text, std::size_t pos) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  // The ASCII white space is tab to carriage return and the blank.
  if (byte < 0x80) return (byte == ' ' || (byte >= '\t' && byte <= '\r')) ? 1 : 0;
  // Non-ASCII bytes are decoded so that Unicode spaces count. A malformed sequence gives 0, which
  // ends skip_whitespace and, in tokenize_formula, reaches the final failure because no other
  // branch accepts such a byte.
  const auto c = utf8::decode(text, pos);
  return c && is_white_space(c->code) ? c->length : 0;
}

Token punct_token(char c) {
  Token token;
  token.kind = Token::Kind::Punct;
  token.punct = c;
  return token;
}

Token plain_token(Token::Kind kind) {
  Token token;
  token.kind = kind;
  return token;
}

}  // namespace

// Accepts "." and "_", which scan_reference_chars does not.
bool is_reference_char(char c) {
  return is_ascii_letter(c) || is_ascii_digit(c) || c == '$' || c == '.' || c == '_';
}

std::size_t scan_number_chars(std::string_view text, std::size_t pos) {
  return scan_while(text, pos, [](char c) { return is_ascii_digit(c) || c == '.'; });
}

std::size_t scan_digits(std::string_view text, std::size_t pos) {
  return scan_while(text, pos, is_ascii_digit);
}

std::size_t scan_identifier_chars(std::string_view text, std::size_t pos) {
  return scan_while(text, pos, is_reference_char);
}

std::size_t skip_whitespace(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    const std::size_t length = white_space_length(text, pos);
    if (length == 0) break;
    pos += length;
  }
  return pos;
}

std::size_t scan_reference_chars(std::string_view text, std::size_t pos) {
  return scan_while(text, pos,
                    [](char c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == '$'; });
}

std::expected<std::vector<Token>, FormulaError> tokenize_formula(std::string_view text) {
  // Every failure reports the same FormulaError::Error, with no position.
  const auto fail = std::unexpected(FormulaError::Error);
  std::vector<Token> tokens;
  // Counts Number tokens only; the pre-increment below gives the first number 1.
  std::uint32_t constants = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (const std::size_t space = white_space_length(text, pos); space > 0) {
      pos += space;
      continue;
    }
    switch (c) {
      case '"': {
        // A close at text.size() is taken as an unterminated string.
        const std::size_t close = scan_to_closing_quote(text, pos + 1);
        if (close == text.size()) return fail;
        Token token;
        token.kind = Token::Kind::Text;
        // The text between the quotes is kept exactly as written, including anything that escapes
        // a quote.
        token.text = std::string(text.substr(pos + 1, close - pos - 1));
        tokens.push_back(std::move(token));
        pos = close + 1;
        continue;
      }
      case '%':
      case '&':
      case '(':
      case ')':
      case '*':
      case '+':
      case ',':
      case '-':
      case '/':
      case ':':
      case '^':
        tokens.push_back(punct_token(c));
        ++pos;
        continue;
      case '<':
        // Two-character operators are checked before the single one, so "<=" and "<>" each become
        // one token.
        if (pos + 1 < text.size() && text[pos + 1] == '=') {
          tokens.push_back(plain_token(Token::Kind::Le));
          pos += 2;
        } else if (pos + 1 < text.size() && text[pos + 1] == '>') {
          tokens.push_back(plain_token(Token::Kind::Ne));
          pos += 2;
        } else {
          tokens.push_back(plain_token(Token::Kind::Lt));
          ++pos;
        }
        continue;
      case '>':
        if (pos + 1 < text.size() && text[pos + 1] == '=') {
          tokens.push_back(plain_token(Token::Kind::Ge));
          pos += 2;
        } else {
          tokens.push_back(plain_token(Token::Kind::Gt));
          ++pos;
        }
        continue;
      // "=" is always a single token: "==" gives two Eq tokens, and "=>" gives Eq then Gt.
      case '=':
        tokens.push_back(plain_token(Token::Kind::Eq));
        ++pos;
        continue;
      default:
        break;
    }
    // A leading "." starts a number, and any run of digits and points is taken, such as "1.2.3";
    // parse_decimal decides whether the run is valid.
    if (is_ascii_digit(c) || c == '.') {
      std::size_t end = scan_number_chars(text, pos);
      // "1e5" is one number; "1e" gives the number 1 and then the identifier "e"; "2E+" gives 2,
      // the identifier "E" and "+".
      if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        const std::size_t digits_end = scan_digits(text, exponent);
        // Without exponent digits the "e" is left for the next token.
        if (digits_end > exponent) end = digits_end;
      }
      const auto value = parse_decimal(text.substr(pos, end - pos));
      if (!value) return fail;
      Token token;
      token.kind = Token::Kind::Number;
      token.number = *value;
      token.constant = ++constants;
      tokens.push_back(std::move(token));
      pos = end;
      continue;
    }
    // Identifiers never start with a digit, so "1A" gives 1 then "A"; "$A$1" is one identifier,
    // while "A1:B2" splits at the colon.
    if (is_ascii_letter(c) || c == '$' || c == '_') {
      const std::size_t end = scan_identifier_chars(text, pos);
      Token token;
      token.kind = Token::Kind::Ident;
      token.text = std::string(text.substr(pos, end - pos));
      tokens.push_back(std::move(token));
      pos = end;
      continue;
    }
    // For example "!", "#", "{" or any non-space byte above ASCII.
    return fail;
  }
  return tokens;
}

}  // namespace quillo
