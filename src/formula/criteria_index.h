#pragma once
// Conditional counts and sums over ranges that many formulas share. A range whose cells have
// all reached their final values is read once into a table by position (values and their
// numbers), with an index of its values by equality built when first asked for. Evaluating
// such a range again would change nothing, so formulas then test only the positions that
// can match: those an equality criterion finds in the index, or every position of the table
// without re-reading the cells. Matches are visited in position order, so sums are added in
// the same order as the cell-by-cell walk.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "formula/cell_range.h"
#include "formula/criteria.h"
#include "formula/criteria_order.h"
#include "formula/range_caches.h"
#include "model/cell_value.h"

namespace quillo {

class EvalContext;

// One range's cells by position in its row-by-row expansion.
class CriteriaTable {
 public:
  std::uint64_t length() const { return values_.size(); }
  const CellValue& value(std::uint64_t position) const;
  std::optional<double> number(std::uint64_t position) const {
    return has_number(position) ? std::optional<double>(numbers_[position]) : std::nullopt;
  }
  // Positions with a number, a word of 64 at a time, and their numbers.
  std::span<const std::uint64_t> number_words() const { return has_number_; }
  const double* numbers() const { return numbers_.data(); }
  // Every number is an integer and their magnitudes add up to at most 2^53.
  bool exact_integers() const { return exact_integers_; }
  bool has_number(std::uint64_t position) const {
    return (has_number_[position / 64] >> (position % 64)) & 1;
  }
  std::uint64_t stored() const { return stored_; }
  // For a table of stored cells only: the empty cells of the range, left out.
  std::uint64_t empties() const { return empties_; }

  // Positions of the stored values that `equality` selects: two disjoint lists, each
  // ascending.
  struct EqualPositions {
    std::span<const std::uint32_t> first, second;
  };
  EqualPositions equal_positions(const Criterion::Equality& equality) const;

  // Clears the bits of `mask` (one per position below `length`) where the value does not
  // match `criterion`.
  void narrow(const Criterion& criterion, std::vector<std::uint64_t>& mask,
              std::size_t length) const;

  friend class CriteriaTableBuilder;

 private:
  struct EqualityIndex {
    std::unordered_map<double, std::vector<std::uint32_t>> numbers;  // -0 as 0, NaN left out
    std::unordered_map<std::string, std::vector<std::uint32_t>> texts_without_number;
  };
  using TextIndex = std::unordered_map<std::string, std::vector<std::uint32_t>>;
  const EqualityIndex& equality_index() const;
  // The texts of every value, numbers included, built apart: few criteria need it and writing
  // each number as text costs most.
  const TextIndex& text_index() const;

  std::vector<const CellValue*> values_;   // nullptr where no cell is stored
  std::vector<double> numbers_;            // NaN where a value has no number
  std::vector<std::uint64_t> has_number_;  // one bit per position
  std::uint64_t stored_ = 0;
  std::uint64_t empties_ = 0;
  bool exact_integers_ = false;
  mutable std::unique_ptr<EqualityIndex> index_;
  mutable std::unique_ptr<TextIndex> texts_;
  // The positions that passed the last comparison asked for: formulas often share a criterion.
  struct LastComparison {
    Criterion::Op op;
    std::uint64_t operand_bits;
    std::vector<std::uint64_t> mask;
  };
  mutable std::optional<LastComparison> last_comparison_;
  const std::vector<std::uint64_t>& comparison_positions(Criterion::Comparison comparison) const;
};

// The table of `range`, from its second use on, when every stored cell of it is final and the
// range is dense enough to lay out by position; nothing otherwise.
const CriteriaTable* criteria_table(EvalContext& ctx, const CellRange& range);

// Count and sum of the matches: positions below the shortest table where every table matches
// its criterion; the sum adds value_to_number of `sums` there (and counts the numbers added).
struct CriteriaTotal {
  std::uint64_t count = 0;
  double sum = 0;
};
CriteriaTotal criteria_total(const std::vector<const CriteriaTable*>& tables,
                             const std::vector<Criterion>& criteria, const CriteriaTable* sums);

// COUNTIF, SUMIF and AVERAGEIF over a large range that many formulas read, with their sums read
// from no range, from the range itself or from another large range. Holds the stored cells of
// the range and, position by position, of the sum range (positions below the shorter of the two
// where either stores a cell), and how many positions below it neither stores. The total of
// each criterion is remembered: formulas sharing a criterion are answered once.
class AlignedTables {
 public:
  // Count and sum where `criterion` matches, as a walk of the ranges finds them: every empty
  // position the criterion accepts counts once and adds 0.
  CriteriaTotal total(const Criterion& criterion) const;

  friend const AlignedTables* aligned_tables(EvalContext& ctx, const CellRange& range,
                                             const std::optional<CellRange>& sums, bool with_sums);

 private:
  std::optional<CellRange> sum_range_;
  bool with_sums_ = false;
  const CriteriaTable* criteria_ = nullptr;
  const CriteriaTable* sums_ = nullptr;  // nothing when counting
  std::unique_ptr<CriteriaTable, CriteriaTableDeleter> own_criteria_, own_sums_;
  std::uint64_t empties_ = 0;
  mutable std::unordered_map<std::string, CriteriaTotal> totals_;
  // Comparisons are answered from the sorted numbers once a second operand is asked for.
  mutable std::uint32_t comparisons_ = 0;
  mutable std::optional<SortedCriteria> sorted_;
};

// The aligned tables of `range` with sums from `sums` (the range itself when not given, when
// `with_sums`), once every cell of both is final after their pending cells are evaluated (the
// range's first, then the sum range's); nothing otherwise, or when either range is too small
// to be summarised (see range_summary.h).
const AlignedTables* aligned_tables(EvalContext& ctx, const CellRange& range,
                                    const std::optional<CellRange>& sums, bool with_sums);

}  // namespace quillo
