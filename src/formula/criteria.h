#pragma once
// The criteria of SUMIF, COUNTIF, AVERAGEIF and their multi-range forms.

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "formula/sparse_list.h"
#include "model/cell_value.h"

namespace quillo {

// A criterion value read once, then tested against many values.
class Criterion {
 public:
  explicit Criterion(const CellValue& criterion);
  bool matches(const CellValue& value) const;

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
void for_each_criteria_match(
    const std::vector<SparseList>& ranges, const std::vector<Criterion>& criteria,
    const SparseList* values, const std::function<void(const CellValue&, std::uint64_t)>& on_match);

// The (range, criterion) pairs of COUNTIFS, SUMIFS and AVERAGEIFS, flattened and evaluated in
// order; an error criterion ends the walk with that error. An odd last argument is ignored.
struct CriteriaPairs {
  std::vector<SparseList> ranges;
  std::vector<Criterion> criteria;
};
std::expected<CriteriaPairs, FormulaError> criteria_pairs_mask(EvalContext& ctx, ArgList args);

}  // namespace quillo
