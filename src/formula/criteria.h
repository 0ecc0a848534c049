#pragma once
// The criteria of SUMIF, COUNTIF, AVERAGEIF and their multi-range forms.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formula/position_masks.h"
#include "formula/sparse_list.h"
#include "model/cell_value.h"

namespace quillo {

// A criterion value read once, then tested against many values.
class Criterion {
 public:
  explicit Criterion(const CellValue& criterion);
  bool matches(const CellValue& value) const { return matches(value, value_to_number(value)); }
  // As above, with `number` the value's value_to_number, read once by the caller.
  bool matches(const CellValue& value, std::optional<double> number) const;

  // The values an equality test matches, for an index: those whose number equals `number`
  // (never NaN), those without a number whose text is `text_without_number`, and any value
  // whose text is `text_of_any`. Nothing for the other tests.
  struct Equality {
    std::optional<double> number;
    std::optional<std::string_view> text_without_number;
    std::optional<std::string_view> text_of_any;
  };
  std::optional<Equality> equality() const;

  // A comparison with a number, which only values with a number can meet: the test is
  // `number op operand`. Nothing for the other tests.
  using Op = CompareOp;
  struct Comparison {
    Op op;
    double operand;
  };
  std::optional<Comparison> comparison() const;

  // Equal for two criteria that match the same values.
  std::string key() const;

 private:
  enum class Test : std::uint8_t { Plain, Le, Ge, Ne, Lt, Gt, Eq, TextEq, TextNe, Never };
  Test test_ = Test::Plain;
  std::optional<double> number_;
  std::string text_;
};

bool criteria_matches(const CellValue& value, const CellValue& criterion);

// Walks the positions shared by `ranges` (and `values`, when given) up to the shortest length,
// in order, calling on_match(value, repeat) where every range matches its criterion: `value` is
// the entry of `values` there (empty without `values`), and `repeat` how many consecutive
// positions it stands for (more than one only for runs of empty cells).
void for_each_criteria_match(const std::vector<SparseList>& ranges,
                             const std::vector<Criterion>& criteria, const SparseList* values,
                             const std::function<void(const CellValue&, std::uint64_t)>& on_match);

// The (range, criterion) pairs of COUNTIFS, SUMIFS and AVERAGEIFS, flattened and evaluated in
// order; an error criterion ends the walk with that error. An odd last argument is ignored.
struct CriteriaPairs {
  std::vector<SparseList> ranges;
  std::vector<Criterion> criteria;
};
std::expected<CriteriaPairs, FormulaError> criteria_pairs_mask(EvalContext& ctx, ArgList args);

}  // namespace quillo
