/*
 * Answers comparison criteria over a criteria table from its numbers sorted once. build keeps the
 * positions holding a number below the shorter table's length, sorts them by value and lays out
 * prefix counts and prefix sums of the sum table's numbers beside the keys. total then finds the
 * equal run of the operand with two binary searches and reads each answer as a difference of two
 * prefix entries. A table that build rejects must be answered by a walk in position order.
 */
#include "formula/criteria_order.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "formula/criteria_index.h"

namespace quillo {

std::optional<SortedCriteria> SortedCriteria::build(const CriteriaTable& criteria,
                                                    const CriteriaTable* sums) {
  // Sorting changes the order of addition, so only integers whose magnitudes add up to at most
  // 2^53 give the same sum as the position-order walk.
  if (sums && !sums->exact_integers()) return std::nullopt;
  // Positions past the shorter table never match, so they are left out of the sorted keys.
  const std::uint64_t length =
      sums ? std::min(criteria.length(), sums->length()) : criteria.length();
  std::vector<std::uint32_t> order;
  for (std::uint64_t p = 0; p < length; ++p) {
    const auto x = criteria.number(p);
    if (!x) continue;
    if (std::isnan(*x)) return std::nullopt;
    order.push_back(static_cast<std::uint32_t>(p));
  }
  const double* numbers = criteria.numbers();
  // A stable sort keeps equal keys in ascending position order.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return numbers[a] < numbers[b]; });
  SortedCriteria sorted;
  sorted.keys_.reserve(order.size());
  // A leading 0 makes counts_[i] and sums_[i] cover the first i keys, so any run [from, to) is
  // counts_[to] - counts_[from].
  sorted.counts_.assign(1, 0);
  sorted.sums_.assign(1, 0.0);
  for (const std::uint32_t p : order) {
    sorted.keys_.push_back(numbers[p]);
    // Counting alone treats every key as counted with nothing added; with sums, a position whose
    // sum cell holds no number adds nothing and is not counted.
    const auto x = sums ? sums->number(p) : std::optional<double>(0.0);
    sorted.counts_.push_back(sorted.counts_.back() + (x ? 1 : 0));
    // Integers whose magnitudes add up to at most 2^53: every running sum is exact.
    sorted.sums_.push_back(sorted.sums_.back() + x.value_or(0.0));
  }
  return sorted;
}

SortedCriteria::Total SortedCriteria::total(Criterion::Comparison comparison) const {
  const double x = comparison.operand;
  const auto at = [&](auto bound) { return static_cast<std::size_t>(bound - keys_.begin()); };
  // For keys 1, 3, 3, 5 and operand 3: below is 1 and through is 3, so Lt gives key 0, Le keys 0
  // to 2, Gt key 3, Eq keys 1 and 2, and Ne keys 0 and 3.
  const std::size_t below = at(std::lower_bound(keys_.begin(), keys_.end(), x));
  const std::size_t through = at(std::upper_bound(keys_.begin(), keys_.end(), x));
  const std::size_t n = keys_.size();
  const auto span = [&](std::size_t from, std::size_t to) {
    return Total{counts_[to] - counts_[from], sums_[to] - sums_[from]};
  };
  switch (comparison.op) {
    case Criterion::Op::Lt:
      return span(0, below);
    case Criterion::Op::Le:
      return span(0, through);
    case Criterion::Op::Gt:
      return span(through, n);
    case Criterion::Op::Ge:
      return span(below, n);
    case Criterion::Op::Eq:
      return span(below, through);
    case Criterion::Op::Ne: {
      const Total a = span(0, below), b = span(through, n);
      return Total{a.count + b.count, a.sum + b.sum};
    }
  }
  return {};
}

}  // namespace quillo
