#pragma once
// The format a formula cell without a format of its own is shown in, inferred from the formula
// and the stored formats of the cells it names. Nothing is evaluated.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "formula/expr.h"
#include "model/cell_map.h"
#include "model/number_format.h"

namespace quillo {

struct InferredFormat {
  enum class Kind : std::uint8_t { None, Currency, Percent, Date, Time, Conflict };
  Kind kind = Kind::None;
  NumberFormat format;  // the parameter, for Currency, Date and Time

  static InferredFormat none() { return {}; }
  static InferredFormat conflict() { return {Kind::Conflict, {}}; }
  friend bool operator==(const InferredFormat& a, const InferredFormat& b) {
    return a.kind == b.kind && a.format == b.format;
  }
};

// The stored formats of a sheet, indexed so that a range argument visits only the formats that
// lie inside it, however large the range.
class FormatLookup {
 public:
  explicit FormatLookup(const FormatMap& formats);

  const NumberFormat* find(std::uint32_t col, std::uint32_t row) const;
  // Calls `visit` with each stored format inside the normalised rectangle.
  template <class Visit>
  void for_each_in(std::uint32_t c0, std::uint32_t r0, std::uint32_t c1, std::uint32_t r1,
                   Visit&& visit) const;

 private:
  struct Entry {
    std::uint32_t col;
    std::uint32_t row;
    const NumberFormat* format;
  };
  const FormatMap& formats_;
  std::vector<Entry> by_column_;  // sorted by (col, row)
};

InferredFormat inferred_format_of(const NumberFormat& format);

// False only when the formula text cannot call a function that gives a format of its own
// (DATE, TODAY, NOW, TIME): then, with no stored format it could take one from, it has none.
bool may_name_format_function(std::string_view formula);

std::optional<NumberFormat> infer_formula_result_format(std::string_view formula,
                                                        const FormatLookup& formats);
InferredFormat infer_expression_format(const Expr& expr, const FormatLookup& formats);
InferredFormat combine_operand_formats(BinaryOp op, const InferredFormat& left,
                                       const InferredFormat& right);
// The formats an argument contributes: one per stored format inside a range, else its own.
std::vector<InferredFormat> collect_argument_formats(const Expr& arg, const FormatLookup& formats);
InferredFormat infer_function_result_format(std::string_view name, const std::vector<ExprPtr>& args,
                                            const FormatLookup& formats);

template <class Visit>
void FormatLookup::for_each_in(std::uint32_t c0, std::uint32_t r0, std::uint32_t c1,
                               std::uint32_t r1, Visit&& visit) const {
  if (c0 > c1) std::swap(c0, c1);
  if (r0 > r1) std::swap(r0, r1);
  const auto before = [](const Entry& a, const Entry& b) {
    return a.col != b.col ? a.col < b.col : a.row < b.row;
  };
  auto it = std::lower_bound(by_column_.begin(), by_column_.end(), Entry{c0, r0, nullptr}, before);
  while (it != by_column_.end() && it->col <= c1) {
    if (it->row < r0) {
      it = std::lower_bound(it, by_column_.end(), Entry{it->col, r0, nullptr}, before);
    } else if (it->row > r1) {
      if (it->col == c1) break;
      it = std::lower_bound(it, by_column_.end(), Entry{it->col + 1, r0, nullptr}, before);
    } else {
      visit(*it->format);
      ++it;
    }
  }
}

}  // namespace quillo
