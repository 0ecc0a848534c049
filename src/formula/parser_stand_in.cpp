/*
 * Turns formula text into an expression tree in two passes. tokenize splits the text into numbers,
 * quoted texts, identifiers, single-character punctuation and comparison operators. Parser walks
 * that token list by recursive descent, with one method per precedence level from comparison, the
 * loosest, down to atom. Each level returns either a tree or the first FormulaError met, and every
 * caller stops at that error instead of reading further. parse_formula joins the two passes and
 * rejects any tokens left over after the outermost comparison.
 */
#include "formula/parser_stand_in.h"

#include <optional>
#include <string>
#include <vector>

#include "model/number_text.h"
#include "model/unicode.h"

namespace quillo {

namespace {

// One token. Only the fields its kind uses are set: num for Num, text for Str and Id, p for P, and
// cmp for Cmp.
struct Tok {
  enum K { Num, Str, Id, P, Cmp } k;
  double num = 0;
  std::string text;
  char p = 0;
  BinaryOp cmp = BinaryOp::Eq;
};

using Fail = std::unexpected<FormulaError>;

// Reads an A1-style reference, where either part may be preceded by "$", as a zero-based (column,
// row) pair. Letters count in base 26 with A as 1, so "AB12" gives a column of 1*26+2 = 28 and a
// row of 12, returned as (27, 11). The result is nothing when there are no letters, no digits, a
// non-digit after the row starts, a row of 0, or a part above 2^32-1.
std::optional<std::pair<std::uint32_t, std::uint32_t>> cell_ref(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && s[i] == '$') ++i;
  std::uint64_t col = 0;
  std::size_t letters = 0;
  while (i < s.size() && ((s[i] | 32) >= 'a' && (s[i] | 32) <= 'z')) {
    col = col * 26 + static_cast<std::uint64_t>((s[i] | 32) - 'a' + 1);
    // Checked after every letter, so a long run of letters stops before the 64-bit accumulator can
    // overflow.
    if (col > 0xFFFFFFFFull) return std::nullopt;
    ++i, ++letters;
  }
  if (!letters) return std::nullopt;
  if (i < s.size() && s[i] == '$') ++i;
  if (i == s.size()) return std::nullopt;
  std::uint64_t row = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    row = row * 10 + static_cast<std::uint64_t>(s[i] - '0');
    if (row > 0xFFFFFFFFull) return std::nullopt;
  }
  if (row == 0) return std::nullopt;
  return std::pair{static_cast<std::uint32_t>(col - 1), static_cast<std::uint32_t>(row - 1)};
}

std::expected<std::vector<Tok>, FormulaError> tokenize(std::string_view s) {
  std::vector<Tok> out;
  std::size_t i = 0;
  auto isid = [](char c) {
    return (c | 32) >= 'a' && (c | 32) <= 'z' ? true : (c >= '0' && c <= '9') || c == '$' || c == '.' || c == '_';
  };
  while (i < s.size()) {
    const char c = s[i];
    if (c == ' ' || c == '\t' || c == '\n') { ++i; continue; }
    // A quoted text runs to the next double quote, and nothing escapes it. An unclosed quote makes
    // the whole formula #ERROR!.
    if (c == '"') {
      const auto end = s.find('"', i + 1);
      if (end == std::string_view::npos) return Fail(FormulaError::Error);
      out.push_back({Tok::Str, 0, std::string(s.substr(i + 1, end - i - 1))});
      i = end + 1;
    } else if (std::string_view("%&()*+,-/:^").find(c) != std::string_view::npos) {
      out.push_back({Tok::P, 0, {}, c});
      ++i;
    } else if ((c >= '0' && c <= '9') || c == '.') {
      std::size_t j = i;
      while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == '.')) ++j;
      if (j < s.size() && (s[j] | 32) == 'e') {
        std::size_t k = j + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        if (k < s.size() && s[k] >= '0' && s[k] <= '9') {
          while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k;
          j = k;
        }
      }
      const std::string_view piece = s.substr(i, j - i);
      // parse_decimal decides whether the run is a number at all. Any run it rejects makes the
      // whole formula #ERROR!.
      const auto x = parse_decimal(piece);
      if (!x || piece.find_first_of("nNiI") != std::string_view::npos) return Fail(FormulaError::Error);
      out.push_back({Tok::Num, *x});
      i = j;
    } else if (c == '<' || c == '>' || c == '=') {
      BinaryOp op = BinaryOp::Eq;
      std::size_t n = 1;
      const char d = i + 1 < s.size() ? s[i + 1] : 0;
      if (c == '<') op = d == '=' ? (n = 2, BinaryOp::Le) : d == '>' ? (n = 2, BinaryOp::Ne) : BinaryOp::Lt;
      if (c == '>') op = d == '=' ? (n = 2, BinaryOp::Ge) : BinaryOp::Gt;
      out.push_back({Tok::Cmp, 0, {}, 0, op});
      i += n;
    } else if ((c | 32) >= 'a' && (c | 32) <= 'z' || c == '$' || c == '_') {
      std::size_t j = i;
      while (j < s.size() && isid(s[j])) ++j;
      out.push_back({Tok::Id, 0, std::string(s.substr(i, j - i))});
      i = j;
    } else {
      return Fail(FormulaError::Error);
    }
  }
  // Text that holds only whitespace has no tokens and is #ERROR!.
  if (out.empty()) return Fail(FormulaError::Error);
  return out;
}

// Keeps a cursor i over a token list it does not own, so the tokens must outlive the Parser.
struct Parser {
  const std::vector<Tok>& t;
  std::size_t i = 0;
  bool punct(char c) const { return i < t.size() && t[i].k == Tok::P && t[i].p == c; }
  using R = std::expected<ExprPtr, FormulaError>;

  // A failed right operand is passed on unchanged, so the first error met is the one returned.
  R binary(ExprPtr l, BinaryOp op, R r) {
    if (!r) return r;
    return make_expr(BinaryExpr{op, std::move(l), std::move(*r)});
  }
  // Precedence runs from loosest to tightest: comparison, "&", "+" and "-", "*" and "/", then
  // primary's prefix signs, "%" and "^". Each loop here is left-associative, so "1-2-3" is
  // (1-2)-3.
  R comparison() {
    R l = concat();
    while (l && i < t.size() && t[i].k == Tok::Cmp) {
      const BinaryOp op = t[i++].cmp;
      l = binary(std::move(*l), op, concat());
    }
    return l;
  }
  R concat() {
    R l = additive();
    while (l && punct('&')) { ++i; l = binary(std::move(*l), BinaryOp::Concat, additive()); }
    return l;
  }
  R additive() {
    R l = multiplicative();
    while (l && (punct('+') || punct('-'))) {
      const BinaryOp op = t[i++].p == '+' ? BinaryOp::Add : BinaryOp::Sub;
      l = binary(std::move(*l), op, multiplicative());
    }
    return l;
  }
  R multiplicative() {
    R l = primary();
    while (l && (punct('*') || punct('/'))) {
      const BinaryOp op = t[i++].p == '*' ? BinaryOp::Mul : BinaryOp::Div;
      l = binary(std::move(*l), op, primary());
    }
    return l;
  }
  // A prefix sign applies to the whole following primary, including its power. So "-2^2" is
  // -(2^2), which is -4.
  R primary() {
    if (punct('-') || punct('+')) {
      const char op = t[i++].p;
      R operand = primary();
      if (!operand) return operand;
      return make_expr(UnaryExpr{op, std::move(*operand)});
    }
    R atom = this->atom();
    if (!atom) return atom;
    // Each trailing "%" divides by 100 before any power is taken, so "50%^2" is (50/100)^2.
    while (punct('%')) { ++i; atom = make_expr(BinaryExpr{BinaryOp::Div, std::move(*atom), make_expr(NumberExpr{100})}); }
    // The exponent is itself a primary, so "^" groups to the right: "2^3^2" is 2^(3^2), which is
    // 512.
    if (punct('^')) { ++i; return binary(std::move(*atom), BinaryOp::Pow, primary()); }
    return atom;
  }
  R atom() {
    if (i >= t.size()) return Fail(FormulaError::Error);
    const Tok& tok = t[i++];
    switch (tok.k) {
      case Tok::Num: return make_expr(NumberExpr{tok.num});
      case Tok::Str: return make_expr(TextExpr{tok.text});
      case Tok::Id: {
        // A name followed by "(" is a call. Its name is upper-cased, and its arguments are full
        // comparisons separated by commas. "F()" has no arguments, while an empty argument, as in
        // "F(1,)", reaches atom at ")" and gives #ERROR!.
        if (punct('(')) {
          ++i;
          FunctionExpr f{to_upper_full(tok.text), {}};
          if (punct(')')) { ++i; return make_expr(std::move(f)); }
          while (true) {
            R arg = comparison();
            if (!arg) return arg;
            f.args.push_back(std::move(*arg));
            if (punct(',')) { ++i; continue; }
            break;
          }
          if (!punct(')')) return Fail(FormulaError::Error);
          ++i;
          return make_expr(std::move(f));
        }
        const std::string upper = to_upper_full(tok.text);
        if (upper == "TRUE") return make_expr(BoolExpr{true});
        if (upper == "FALSE") return make_expr(BoolExpr{false});
        // A range needs an identifier after ":" and both ends must read as cell references,
        // otherwise the result is #REF!. For example, "A1:B" fails because "B" has no row.
        if (punct(':')) {
          ++i;
          if (i >= t.size() || t[i].k != Tok::Id) return Fail(FormulaError::Ref);
          const auto a = cell_ref(tok.text);
          const auto b = cell_ref(t[i++].text);
          if (!a || !b) return Fail(FormulaError::Ref);
          return make_expr(RangeExpr{a->first, a->second, b->first, b->second});
        }
        // A bare name that is not TRUE, not FALSE and not a cell reference is #NAME?.
        if (const auto a = cell_ref(tok.text)) return make_expr(CellRefExpr{a->first, a->second});
        return Fail(FormulaError::Name);
      }
      case Tok::P:
        // Parentheses return the inner tree itself, so grouping leaves no node of its own.
        if (tok.p == '(') {
          R inner = comparison();
          if (!inner) return inner;
          if (!punct(')')) return Fail(FormulaError::Error);
          ++i;
          return inner;
        }
        return Fail(FormulaError::Error);
      default: return Fail(FormulaError::Error);
    }
  }
};

}  // namespace

std::expected<ExprPtr, FormulaError> parse_formula(std::string_view text) {
  auto tokens = tokenize(text);
  if (!tokens) return Fail(tokens.error());
  Parser p{*tokens};
  auto e = p.comparison();
  // A complete parse must use every token. For "1 2", the parse takes "1" and leaves "2", so the
  // result is #ERROR!.
  if (e && p.i != tokens->size()) return Fail(FormulaError::Error);
  return e;
}

}  // namespace quillo
