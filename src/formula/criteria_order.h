#pragma once
// Comparison criteria such as ">5" over a range read by many formulas with different operands:
// the range's numbers sorted once, with running counts and sums of the values beside them, so
// that each criterion is two binary searches instead of a walk of the range.

#include <cstdint>
#include <optional>
#include <vector>

#include "formula/criteria.h"

namespace quillo {

class CriteriaTable;

class SortedCriteria {
 public:
  // From the numbers of `criteria`, with the numbers of `sums` at the same positions (or counts
  // only, without `sums`). Nothing when the answers could differ from a walk in position order:
  // a number is NaN, or the sums are not integers small enough to add exactly in any order.
  static std::optional<SortedCriteria> build(const CriteriaTable& criteria,
                                             const CriteriaTable* sums);

  // The positions where `comparison` holds: how many (with a number in `sums`, when given)
  // and the sum of `sums` there. Empty cells left out of the tables are the caller's.
  struct Total {
    std::uint64_t count = 0;
    double sum = 0;
  };
  Total total(Criterion::Comparison comparison) const;

 private:
  std::vector<double> keys_;           // ascending
  std::vector<std::uint64_t> counts_;  // counts_[i]: counted among the first i keys
  std::vector<double> sums_;           // sums_[i]: sum over the first i keys
};

}  // namespace quillo
