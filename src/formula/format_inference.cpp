/*
 * Infers the format of a formula's result from its parsed tree and the sheet's stored formats,
 * without evaluating it. FormatLookup indexes the stored formats so that a range visits only the
 * entries inside it. infer_expression_format walks the tree in post-order, turns each cell
 * reference into an InferredFormat, and folds operands through combine_operand_formats and
 * function arguments through function_format and CommonFormat. infer_formula_result_format parses
 * the text and turns the outcome into a NumberFormat, or nothing for None and Conflict. The
 * FormatMap given to FormatLookup must outlive it, because the lookup keeps a reference to the map
 * and pointers into its values.
 */
#include "formula/format_inference.h"

#include <algorithm>
#include <array>

#include "formula/parser.h"

namespace quillo {

// Copies each map entry's coordinates with a pointer to its format, then sorts by (col, row) so
// for_each_in can binary-search a column's rows; find still asks the map itself.
FormatLookup::FormatLookup(const FormatMap& formats) : formats_(formats) {
  by_column_.reserve(formats.size());
  for (const auto& [cell, format] : formats) by_column_.push_back({cell.col, cell.row, &format});
  std::sort(by_column_.begin(), by_column_.end(), [](const Entry& a, const Entry& b) {
    return a.col != b.col ? a.col < b.col : a.row < b.row;
  });
}

const NumberFormat* FormatLookup::find(std::uint32_t col, std::uint32_t row) const {
  const auto it = formats_.find(CellCoord{col, row});
  return it == formats_.end() ? nullptr : &it->second;
}

InferredFormat inferred_format_of(const NumberFormat& format) {
  switch (format.kind) {
    case FormatKind::Currency:
      return {InferredFormat::Kind::Currency, format};
    case FormatKind::Percent:
      // Percent takes no parameter from the stored format: every percent cell infers the same
      // plain percent format, so percent cells with different settings still agree.
      return {InferredFormat::Kind::Percent, NumberFormat::of(FormatKind::Percent)};
    case FormatKind::Date:
      return {InferredFormat::Kind::Date, format};
    case FormatKind::Time:
      return {InferredFormat::Kind::Time, format};
    default:
      return InferredFormat::none();
  }
}

bool may_name_format_function(std::string_view formula) {
  // Function names are ASCII identifiers taken from the text and upper-cased by the parser.
  const auto holds = [formula](std::string_view name) {
    // Only the formula byte is upper-cased; the names are upper-case already. A name found inside
    // a longer word, such as NOW inside KNOWN, also counts, which keeps the answer on the side of
    // "may".
    return std::ranges::search(formula, name, [](char a, char b) {
             return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
           }).begin() != formula.end();
  };
  return holds("DATE") || holds("TODAY") || holds("NOW") || holds("TIME");
}

namespace {

// None and Conflict both give no format, so the cell keeps its default display.
std::optional<NumberFormat> to_number_format(const InferredFormat& inferred) {
  switch (inferred.kind) {
    case InferredFormat::Kind::Currency:
    case InferredFormat::Kind::Percent:
    case InferredFormat::Kind::Date:
    case InferredFormat::Kind::Time:
      return inferred.format;
    default:
      return std::nullopt;
  }
}

InferredFormat cell_format(const FormatLookup& formats, std::uint32_t col, std::uint32_t row) {
  const NumberFormat* format = formats.find(col, row);
  return format ? inferred_format_of(*format) : InferredFormat::none();
}

bool is_none(const InferredFormat& f) {
  return f.kind == InferredFormat::Kind::None;
}

// The common format of the folded arguments: None is neutral, any disagreement is Conflict.
class CommonFormat {
 public:
  void add(const InferredFormat& v) {
    // The first value is taken as it comes, and a None accumulator gives way to anything. For
    // example, None then Currency then Currency gives Currency.
    if (!set_ || is_none(acc_)) {
      acc_ = v;
      set_ = true;
    } else if (!(v == acc_) && !is_none(v)) {
      acc_ = InferredFormat::conflict();
    }
  }
  // No argument added, as with an empty argument list or ranges without stored formats, gives
  // None.
  InferredFormat result() const { return set_ ? acc_ : InferredFormat::none(); }

 private:
  bool set_ = false;
  InferredFormat acc_;
};

bool takes_common_format(std::string_view name) {
  static constexpr std::array<std::string_view, 13> kNames = {
      "SUM",     "AVERAGE",   "MIN", "MAX",   "MEDIAN",  "PRODUCT", "ROUND",
      "ROUNDUP", "ROUNDDOWN", "ABS", "FLOOR", "CEILING", "INT"};
  for (std::string_view n : kNames) {
    if (n == name) return true;
  }
  return false;
}

// Folds one argument into `common`; `own` is the argument's own inference when it is no range.
void add_argument(CommonFormat& common, const Expr& arg, const InferredFormat& own,
                  const FormatLookup& formats) {
  // For a range, `own` is ignored: the caller passes None in its place.
  if (const auto* range = arg.as<RangeExpr>()) {
    // Unformatted cells are neutral, so the stored formats inside the range decide alone.
    formats.for_each_in(range->c0, range->r0, range->c1, range->r1,
                        [&](const NumberFormat& f) { common.add(inferred_format_of(f)); });
  } else {
    common.add(own);
  }
}

// The function rule, given the own inference of each argument that is no range.
InferredFormat function_format(std::string_view name, const std::vector<ExprPtr>& args,
                               const std::vector<InferredFormat>& own,
                               const FormatLookup& formats) {
  if (takes_common_format(name)) {
    CommonFormat common;
    // `own` must hold one entry per argument, in the same order.
    for (std::size_t i = 0; i < args.size(); ++i) add_argument(common, *args[i], own[i], formats);
    return common.result();
  }
  // These names give a fixed format whatever their arguments are.
  if (name == "DATE" || name == "TODAY" || name == "NOW") {
    return {InferredFormat::Kind::Date, NumberFormat::of_date(DateStyle::ISO)};
  }
  if (name == "TIME") return {InferredFormat::Kind::Time, NumberFormat::of_time(TimeStyle::H24)};
  return InferredFormat::none();
}

}  // namespace

InferredFormat combine_operand_formats(BinaryOp op, const InferredFormat& left,
                                       const InferredFormat& right) {
  switch (op) {
    case BinaryOp::Add:
    case BinaryOp::Sub:
      // Same formats add or subtract to that format. A date minus a date is a span rather than a
      // date, so it gives None.
      if (left == right) {
        if (op == BinaryOp::Sub && left.kind == InferredFormat::Kind::Date) {
          return InferredFormat::none();
        }
        return left;
      }
      // One side unformatted, as in a currency cell plus a plain number, lets the other side's
      // format win.
      if (is_none(left)) return right;
      if (is_none(right)) return left;
      return InferredFormat::conflict();
    case BinaryOp::Div:
      // A ratio of two like-formatted values, such as currency over currency, is a plain number.
      if (left == right && !is_none(left)) return InferredFormat::none();
      [[fallthrough]];
    case BinaryOp::Mul:
    case BinaryOp::Pow:
      // For a product or a power, one formatted side carries its format; two formatted sides, even
      // equal ones, conflict.
      if (is_none(left)) return right;
      if (is_none(right)) return left;
      return InferredFormat::conflict();
    // Any other operator gives a plain result.
    default:
      return InferredFormat::none();
  }
}

InferredFormat infer_expression_format(const Expr& root, const FormatLookup& formats) {
  // Post-order over an explicit stack: formulas may nest far deeper than the call stack allows.
  struct Frame {
    const Expr* expr;
    bool children_done;
  };
  // Each node is popped twice: first to push its children, then, with children_done set, to fold
  // their results. Every finished subtree leaves exactly one entry in `results`. Children must not
  // be null, because they are dereferenced when popped.
  std::vector<Frame> pending{{&root, false}};
  std::vector<InferredFormat> results;
  while (!pending.empty()) {
    Frame frame = pending.back();
    pending.pop_back();
    const Expr& expr = *frame.expr;
    if (!frame.children_done) {
      pending.push_back({&expr, true});
      if (const auto* unary = expr.as<UnaryExpr>()) {
        pending.push_back({unary->operand.get(), false});
      } else if (const auto* binary = expr.as<BinaryExpr>()) {
        // Pushed right first, so the left child is finished first and its result lies below the
        // right one's.
        pending.push_back({binary->rhs.get(), false});
        pending.push_back({binary->lhs.get(), false});
      } else if (const auto* call = expr.as<FunctionExpr>()) {
        for (auto it = call->args.rbegin(); it != call->args.rend(); ++it) {
          pending.push_back({it->get(), false});
        }
      }
      continue;
    }
    switch (expr.kind()) {
      case Expr::Kind::CellRef: {
        const auto* ref = expr.as<CellRefExpr>();
        results.push_back(cell_format(formats, ref->col, ref->row));
        break;
      }
      case Expr::Kind::Unary:
        break;  // keeps its operand's result
      case Expr::Kind::Binary: {
        // For A1+B1 the stack holds [A1's, B1's]; B1's is popped, and A1's slot is overwritten
        // with the combined format.
        const InferredFormat rhs = results.back();
        results.pop_back();
        const InferredFormat lhs = results.back();
        results.back() = combine_operand_formats(expr.as<BinaryExpr>()->op, lhs, rhs);
        break;
      }
      case Expr::Kind::Function: {
        const auto& call = *expr.as<FunctionExpr>();
        // The arguments' results are the last args.size() entries. They are copied out in argument
        // order and replaced by the call's single result.
        const std::size_t first = results.size() - call.args.size();
        const std::vector<InferredFormat> own(results.begin() + static_cast<std::ptrdiff_t>(first),
                                              results.end());
        results.resize(first);
        results.push_back(function_format(call.name, call.args, own, formats));
        break;
      }
      default:
        // Numbers, text, booleans and ranges give None here; a range's formats count only as a
        // function argument, through add_argument.
        results.push_back(InferredFormat::none());
        break;
    }
  }
  // Exactly one entry is left, the root's.
  return results.back();
}

std::vector<InferredFormat> collect_argument_formats(const Expr& arg, const FormatLookup& formats) {
  std::vector<InferredFormat> out;
  // A range with no stored formats gives an empty list.
  if (const auto* range = arg.as<RangeExpr>()) {
    formats.for_each_in(range->c0, range->r0, range->c1, range->r1,
                        [&](const NumberFormat& f) { out.push_back(inferred_format_of(f)); });
  } else {
    out.push_back(infer_expression_format(arg, formats));
  }
  return out;
}

InferredFormat infer_function_result_format(std::string_view name, const std::vector<ExprPtr>& args,
                                            const FormatLookup& formats) {
  std::vector<InferredFormat> own;
  own.reserve(args.size());
  for (const auto& arg : args) {
    // Ranges get a None placeholder so `own` stays parallel to `args`; function_format reads range
    // arguments through the lookup instead.
    own.push_back(arg->as<RangeExpr>() ? InferredFormat::none()
                                       : infer_expression_format(*arg, formats));
  }
  return function_format(name, args, own, formats);
}

std::optional<NumberFormat> infer_formula_result_format(std::string_view formula,
                                                        const FormatLookup& formats) {
  const auto parsed = parse_formula(formula);
  // Text that does not parse gets no inferred format.
  if (!parsed) return std::nullopt;
  return to_number_format(infer_expression_format(**parsed, formats));
}

}  // namespace quillo
