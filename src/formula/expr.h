#pragma once
// The parsed form of a formula. A tree is owned by its root; destroying even a very deep tree
// never recurses, so no input can exhaust the stack on the way out.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "model/binary_op.h"

namespace quillo {

struct Expr;

struct NumberExpr {
  double value = 0;
  // Which number written in the formula this is (from 1; 0 for numbers the parser adds): a
  // tree shared by formulas that differ only in their numbers reads each cell's own.
  std::uint32_t constant = 0;
};
struct TextExpr {
  std::string value;
};
struct BoolExpr {
  bool value = false;
};
// Parts of a reference. A relative part holds its offset from the formula's own cell (wrapping
// unsigned arithmetic), so one tree serves every cell whose formula has the same shape; trees
// parsed without a cell hold absolute parts only.
enum RelativePart : std::uint8_t {
  kRelativeCol = 1,
  kRelativeRow = 2,
  kRelativeCol1 = 4,  // second corner of a range
  kRelativeRow1 = 8,
};
struct CellRefExpr {
  std::uint32_t col = 0;
  std::uint32_t row = 0;
  std::uint8_t relative = 0;
};
// The corners as written, not normalised: B2:A1 keeps B2 first.
struct RangeExpr {
  std::uint32_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;
  std::uint8_t relative = 0;
};
struct UnaryExpr {
  char op = '-';  // '+' or '-'
  std::unique_ptr<Expr> operand;
};
struct BinaryExpr {
  BinaryOp op = BinaryOp::Add;
  std::unique_ptr<Expr> lhs;
  std::unique_ptr<Expr> rhs;
};
struct FunctionEntry;
struct FunctionExpr {
  std::string name;  // upper-cased
  // Resolved from the name when parsed, so evaluation never looks a name up; null when no
  // function has the name, which evaluates to "#NAME?".
  const FunctionEntry* function = nullptr;
  std::vector<std::unique_ptr<Expr>> args;
};

struct Expr {
  enum class Kind : std::uint8_t { Number, Text, Bool, CellRef, Range, Unary, Binary, Function };
  using Node = std::variant<NumberExpr, TextExpr, BoolExpr, CellRefExpr, RangeExpr, UnaryExpr,
                            BinaryExpr, FunctionExpr>;

  Node node;

  explicit Expr(Node n) : node(std::move(n)) {}
  Expr(Expr&&) noexcept = default;
  Expr& operator=(Expr&&) noexcept = default;
  Expr(const Expr&) = delete;
  Expr& operator=(const Expr&) = delete;
  ~Expr();

  Kind kind() const { return static_cast<Kind>(node.index()); }
  template <class T>
  const T* as() const {
    return std::get_if<T>(&node);
  }
  template <class T>
  T* as() {
    return std::get_if<T>(&node);
  }
};

using ExprPtr = std::unique_ptr<Expr>;

template <class T>
ExprPtr make_expr(T node) {
  return std::make_unique<Expr>(Expr::Node(std::move(node)));
}

}  // namespace quillo
