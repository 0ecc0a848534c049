/*
 * Checks `tokenize_formula` by rendering each token list as one compact string, using the letters
 * in the legend above `describe`, so that each case compares a single line. A failed tokenization
 * renders as its error's name.
 */
#include "formula/tokenizer.h"

#include <gtest/gtest.h>

#include <string>

namespace quillo {
namespace {

// One letter per token kind, with its text or number: N1 T"a" I(A1) P+ < > L G = !
std::string describe(std::string_view text) {
  const auto tokens = tokenize_formula(text);
  // A failure gives the error name in place of tokens, so failing inputs sit in the same table.
  if (!tokens) return formula_error_name(tokens.error());
  std::string out;
  for (const Token& t : *tokens) {
    if (!out.empty()) out += ' ';
    switch (t.kind) {
      case Token::Kind::Number:
        // Numbers print as General text, so 2E-5 reads N0.00002.
        out += "N" + general_number_text(t.number);
        break;
      case Token::Kind::Text:
        out += "T\"" + t.text + "\"";
        break;
      case Token::Kind::Ident:
        out += "I(" + t.text + ")";
        break;
      case Token::Kind::Punct:
        out += std::string("P") + t.punct;
        break;
      case Token::Kind::Lt:
        out += "<";
        break;
      case Token::Kind::Gt:
        out += ">";
        break;
      case Token::Kind::Le:
        out += "L";
        break;
      case Token::Kind::Ge:
        out += "G";
        break;
      case Token::Kind::Eq:
        out += "=";
        break;
      case Token::Kind::Ne:
        out += "!";
        break;
    }
  }
  return out;
}

// Two-character comparisons are taken before one-character ones ("<=<>" gives L !). An exponent
// needs digits after its sign or it becomes an identifier ("1e+x"). A doubled quote makes two
// texts, not an escape, and whitespace, U+2003 included, makes no token. A second decimal point,
// an unclosed quote, a stray "!" or a cut UTF-8 byte fails.
TEST(Tokenizer, CutsTextIntoTokens) {
  const std::pair<const char*, const char*> cases[] = {
      {"<=<><>=>=", "L ! ! = G"},
      {"<>=<", "! = <"},
      {"==", "= ="},
      {"1e+x", "N1 I(e) P+ I(x)"},
      {"2E-5", "N0.00002"},
      {"1e5e5", "N100000 I(e5)"},
      {"$a$1.x_y", "I($a$1.x_y)"},
      {"LOG10 (", "I(LOG10) P("},
      {"\"a\"\"b\"", "T\"a\" T\"b\""},
      {"\" \u00e9\t\"", "T\" \u00e9\t\""},
      {"-1%", "P- N1 P%"},
      {"A1:B2,^&*/", "I(A1) P: I(B2) P, P^ P& P* P/"},
      {" \u2003", ""},
      {"1.2.3", "#ERROR!"},
      {"\"open", "#ERROR!"},
      {"a!", "#ERROR!"},
      {"\xc3", "#ERROR!"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(describe(text), expected) << text;
}

}  // namespace
}  // namespace quillo
