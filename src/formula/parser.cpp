#include "formula/parser.h"

#include <string>
#include <vector>

#include "formula/function_families.h"
#include "formula/tokenizer.h"
#include "model/cell_address.h"
#include "model/unicode.h"

namespace quillo {

namespace {

// Operator precedence parsing over explicit stacks. The levels, loosest first: comparison,
// "&", "+ -", "* /", then the unary signs, then "^" (right-associative). A unary sign takes a
// whole primary including its "^" chain (-2^2 is -(2^2)), and "%" always belongs to the atom
// just read, so it is applied on the spot.
enum : int { kSignPrecedence = 5, kPowPrecedence = 6 };

struct Pending {
  enum class Kind : std::uint8_t { Binary, Sign, Open, Call };
  Kind kind = Kind::Binary;
  BinaryOp op = BinaryOp::Add;
  char sign = '-';
  std::size_t args_base = 0;  // Call: index of its first argument among the operands
  std::size_t name = 0;       // Call: index of its name among the call names

  int precedence() const {
    switch (kind) {
      case Kind::Sign:
        return kSignPrecedence;
      case Kind::Binary: {
        switch (op) {
          case BinaryOp::Pow:
            return kPowPrecedence;
          case BinaryOp::Mul:
          case BinaryOp::Div:
            return 4;
          case BinaryOp::Add:
          case BinaryOp::Sub:
            return 3;
          case BinaryOp::Concat:
            return 2;
          default:
            return 1;
        }
      }
      default:
        return 0;  // brackets are never reduced by an operator
    }
  }
};

// The binary operator a token stands for, when it is one of levels 1 to 4.
std::optional<BinaryOp> infix_operator(const Token& token) {
  switch (token.kind) {
    case Token::Kind::Lt:
      return BinaryOp::Lt;
    case Token::Kind::Gt:
      return BinaryOp::Gt;
    case Token::Kind::Le:
      return BinaryOp::Le;
    case Token::Kind::Ge:
      return BinaryOp::Ge;
    case Token::Kind::Eq:
      return BinaryOp::Eq;
    case Token::Kind::Ne:
      return BinaryOp::Ne;
    case Token::Kind::Punct:
      switch (token.punct) {
        case '&':
          return BinaryOp::Concat;
        case '+':
          return BinaryOp::Add;
        case '-':
          return BinaryOp::Sub;
        case '*':
          return BinaryOp::Mul;
        case '/':
          return BinaryOp::Div;
        default:
          return std::nullopt;
      }
    default:
      return std::nullopt;
  }
}

// Which parts of a reference that parse_cell_reference accepted are relative: a part is
// absolute when written with "$".
std::uint8_t relative_parts(std::string_view ident) {
  std::uint8_t parts = 0;
  if (ident.front() != '$') parts |= kRelativeCol;
  std::size_t i = ident.front() == '$' ? 1 : 0;
  while (i < ident.size() && ident[i] != '$' && (ident[i] < '0' || ident[i] > '9')) ++i;
  if (i < ident.size() && ident[i] != '$') parts |= kRelativeRow;
  return parts;
}

class Parser {
 public:
  Parser(const std::vector<Token>& tokens, const CellCoord* origin)
      : tokens_(tokens), origin_(origin) {}

  std::expected<ExprPtr, FormulaError> run() {
    bool expect_operand = true;
    while (true) {
      if (expect_operand) {
        if (at_end()) return fail(FormulaError::Error);
        if (const auto error = read_operand(expect_operand)) return fail(*error);
        continue;
      }
      if (at_end()) break;
      const Token& token = tokens_[next_];
      if (token.is_punct('%')) {
        ++next_;
        ExprPtr atom = pop_operand();
        operands_.push_back(
            make_expr(BinaryExpr{BinaryOp::Div, std::move(atom), make_expr(NumberExpr{100})}));
      } else if (token.is_punct('^')) {
        // Right-associative and tighter than everything pending: nothing to reduce.
        ++next_;
        push_binary(BinaryOp::Pow);
        expect_operand = true;
      } else if (const auto op = infix_operator(token)) {
        ++next_;
        reduce_while_at_least(Pending{.kind = Pending::Kind::Binary, .op = *op}.precedence());
        push_binary(*op);
        expect_operand = true;
      } else if (token.is_punct(')')) {
        reduce_while_at_least(1);
        if (pending_.empty()) return fail(FormulaError::Error);
        ++next_;
        if (pending_.back().kind == Pending::Kind::Call) {
          finish_call();
        } else {
          pending_.pop_back();  // parentheses leave no node
        }
      } else if (token.is_punct(',')) {
        reduce_while_at_least(1);
        if (pending_.empty() || pending_.back().kind != Pending::Kind::Call) {
          return fail(FormulaError::Error);
        }
        ++next_;
        expect_operand = true;
      } else {
        return fail(FormulaError::Error);  // tokens left over after a complete operand
      }
    }
    reduce_while_at_least(1);
    if (!pending_.empty()) return fail(FormulaError::Error);  // an unclosed bracket
    return pop_operand();
  }

 private:
  bool at_end() const { return next_ >= tokens_.size(); }
  const Token* peek(std::size_t ahead = 0) const {
    return next_ + ahead < tokens_.size() ? &tokens_[next_ + ahead] : nullptr;
  }

  std::unexpected<FormulaError> fail(FormulaError error) { return std::unexpected(error); }

  ExprPtr pop_operand() {
    ExprPtr expr = std::move(operands_.back());
    operands_.pop_back();
    return expr;
  }

  void push_binary(BinaryOp op) {
    pending_.push_back(Pending{.kind = Pending::Kind::Binary, .op = op});
  }

  // Reads a sign, an opening bracket or an atom; `expect_operand` stays true after a sign or a
  // bracket. Gives the fault when the token cannot start an operand.
  std::optional<FormulaError> read_operand(bool& expect_operand) {
    const Token& token = tokens_[next_++];
    switch (token.kind) {
      case Token::Kind::Number:
        push_atom(make_expr(NumberExpr{token.number, token.constant}), expect_operand);
        return std::nullopt;
      case Token::Kind::Text:
        push_atom(make_expr(TextExpr{token.text}), expect_operand);
        return std::nullopt;
      case Token::Kind::Ident:
        return read_identifier(token, expect_operand);
      case Token::Kind::Punct:
        if (token.punct == '+' || token.punct == '-') {
          pending_.push_back(Pending{.kind = Pending::Kind::Sign, .sign = token.punct});
          return std::nullopt;
        }
        if (token.punct == '(') {
          pending_.push_back(Pending{.kind = Pending::Kind::Open});
          return std::nullopt;
        }
        return FormulaError::Error;
      default:
        return FormulaError::Error;
    }
  }

  std::optional<FormulaError> read_identifier(const Token& token, bool& expect_operand) {
    // Identifiers are ASCII, so ASCII upper-casing is the full upper-casing.
    std::string upper = ascii_upper(token.text);
    const Token* after = peek();
    if (after && after->is_punct('(')) {
      ++next_;
      const Token* close = peek();
      if (close && close->is_punct(')')) {
        ++next_;
        push_atom(make_expr(call_of(std::move(upper))), expect_operand);
        return std::nullopt;
      }
      pending_.push_back(Pending{
          .kind = Pending::Kind::Call, .args_base = operands_.size(), .name = call_names_.size()});
      call_names_.push_back(std::move(upper));
      return std::nullopt;
    }
    if (upper == "TRUE" || upper == "FALSE") {
      push_atom(make_expr(BoolExpr{upper == "TRUE"}), expect_operand);
      return std::nullopt;
    }
    if (after && after->is_punct(':')) {
      ++next_;
      const Token* second = peek();
      if (!second || second->kind != Token::Kind::Ident) return FormulaError::Ref;
      ++next_;
      const auto first = parse_cell_reference(token.text);
      const auto last = parse_cell_reference(second->text);
      if (!first || !last) return FormulaError::Ref;
      const CellRefExpr a = reference(*first, token.text);
      const CellRefExpr b = reference(*last, second->text);
      push_atom(make_expr(RangeExpr{a.col, a.row, b.col, b.row,
                                    static_cast<std::uint8_t>(a.relative | b.relative << 2)}),
                expect_operand);
      return std::nullopt;
    }
    const auto cell = parse_cell_reference(token.text);
    if (!cell) return FormulaError::Name;
    push_atom(make_expr(reference(*cell, token.text)), expect_operand);
    return std::nullopt;
  }

  // The name is resolved to its function here, once, so evaluation never looks it up.
  static FunctionExpr call_of(std::string&& name) {
    const FunctionEntry* function = find_function(name);
    return FunctionExpr{std::move(name), function, {}};
  }

  // Relative parts become offsets from the origin when the tree is parsed for a cell.
  CellRefExpr reference(CellCoord cell, std::string_view ident) const {
    if (!origin_) return CellRefExpr{cell.col, cell.row, 0};
    const std::uint8_t parts = relative_parts(ident);
    return CellRefExpr{(parts & kRelativeCol) ? cell.col - origin_->col : cell.col,
                       (parts & kRelativeRow) ? cell.row - origin_->row : cell.row, parts};
  }

  void push_atom(ExprPtr atom, bool& expect_operand) {
    operands_.push_back(std::move(atom));
    expect_operand = false;
  }

  // Applies pending operators down to the nearest bracket while they bind at least as tightly
  // as `precedence` (every level below "^" is left-associative).
  void reduce_while_at_least(int precedence) {
    while (!pending_.empty()) {
      Pending& top = pending_.back();
      if (top.kind == Pending::Kind::Open || top.kind == Pending::Kind::Call) return;
      if (top.precedence() < precedence) return;
      if (top.kind == Pending::Kind::Sign) {
        ExprPtr operand = pop_operand();
        operands_.push_back(make_expr(UnaryExpr{top.sign, std::move(operand)}));
      } else {
        ExprPtr rhs = pop_operand();
        ExprPtr lhs = pop_operand();
        operands_.push_back(make_expr(BinaryExpr{top.op, std::move(lhs), std::move(rhs)}));
      }
      pending_.pop_back();
    }
  }

  void finish_call() {
    const Pending call = pending_.back();
    pending_.pop_back();
    FunctionExpr function = call_of(std::move(call_names_[call.name]));
    call_names_.pop_back();  // calls close innermost first
    function.args.reserve(operands_.size() - call.args_base);
    for (std::size_t i = call.args_base; i < operands_.size(); ++i) {
      function.args.push_back(std::move(operands_[i]));
    }
    operands_.resize(call.args_base);
    operands_.push_back(make_expr(std::move(function)));
  }

  const std::vector<Token>& tokens_;
  const CellCoord* origin_;
  std::size_t next_ = 0;
  std::vector<ExprPtr> operands_;
  std::vector<Pending> pending_;
  std::vector<std::string> call_names_;
};

}  // namespace

namespace {

std::expected<ExprPtr, FormulaError> parse(std::string_view text, const CellCoord* origin) {
  auto tokens = tokenize_formula(text);
  if (!tokens) return std::unexpected(tokens.error());
  if (tokens->empty()) return std::unexpected(FormulaError::Error);
  return Parser(*tokens, origin).run();
}

}  // namespace

std::expected<ExprPtr, FormulaError> parse_formula(std::string_view text) {
  return parse(text, nullptr);
}

std::expected<ExprPtr, FormulaError> parse_formula_at(std::string_view text, CellCoord origin) {
  return parse(text, &origin);
}

}  // namespace quillo
