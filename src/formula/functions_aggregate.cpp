// Sums, counts, averages, extremes, the median and the conditional aggregates.

#include <algorithm>
#include <cmath>
#include <limits>

#include "formula/arguments.h"
#include "formula/criteria.h"
#include "formula/criteria_index.h"
#include "formula/function_families.h"
#include "formula/range_summary.h"
#include "formula/running_sum.h"

namespace quillo {

namespace {

CellValue error(FormulaError kind) {
  return CellValue::error(kind);
}

// The function over a large range given as its only argument, from the range's shared summary.
std::optional<CellValue> from_summary(EvalContext& ctx, ArgList args, SummaryFunction function) {
  // Only a call with a single range argument can use the summary. For any other call, or for a
  // range without a summary, nothing is returned and the caller reads the arguments itself.
  if (args.size() != 1 || args[0]->kind() != Expr::Kind::Range) return std::nullopt;
  const CellRange range = *expr_cell_range(ctx, *args[0]);
  if (!summarised(ctx, range)) return std::nullopt;
  return summarised_aggregate(ctx, function, range);
}

CellValue fn_sum(EvalContext& ctx, ArgList args) {
  if (auto value = from_summary(ctx, args, SummaryFunction::Sum)) return std::move(*value);
  // A lone range of at least kMinRunningSumRows rows that has no summary is summed by sum_range
  // instead of flattening every cell.
  if (args.size() == 1 && args[0]->kind() == Expr::Kind::Range) {
    const CellRange range = *expr_cell_range(ctx, *args[0]);
    if (range.height() >= kMinRunningSumRows) return sum_range(ctx, range);
  }
  // An error met while reading the arguments becomes the result instead of a sum.
  const auto numbers = numeric_argument_values(ctx, args);
  if (!numbers) return error(numbers.error());
  // Starting at -0.0 keeps a total of only negative zeros negative: -0.0 + -0.0 is -0.0, while a
  // start of +0.0 would give +0.0. For any other number x, -0.0 + x is just x.
  double sum = -0.0;
  for (const double x : *numbers) sum += x;
  return CellValue::number(sum);
}

CellValue fn_product(EvalContext& ctx, ArgList args) {
  if (auto value = from_summary(ctx, args, SummaryFunction::Product)) return std::move(*value);
  const auto numbers = numeric_argument_values(ctx, args);
  if (!numbers) return error(numbers.error());
  // With no numbers the product is 1.
  double product = 1;
  for (const double x : *numbers) product *= x;
  return CellValue::number(product);
}

CellValue fn_average(EvalContext& ctx, ArgList args) {
  if (auto value = from_summary(ctx, args, SummaryFunction::Average)) return std::move(*value);
  const auto numbers = numeric_argument_values(ctx, args);
  if (!numbers) return error(numbers.error());
  // With no numbers there is nothing to divide by, so the result is #DIV/0! rather than the NaN of
  // 0 / 0.
  if (numbers->empty()) return error(FormulaError::DivZero);
  double sum = -0.0;
  for (const double x : *numbers) sum += x;
  return CellValue::number(sum / static_cast<double>(numbers->size()));
}

// Negative NaN first, then -inf ... +inf, then NaN.
bool total_less(double a, double b) {
  // NaNs are split by their sign bit into ranks 0 and 2, and every other value, infinities
  // included, is rank 1. Two NaNs of one rank compare equal, which keeps std::sort well defined
  // when NaNs are present: {NaN, 3, -NaN, 1} sorts to {-NaN, 1, 3, NaN}.
  const auto rank = [](double x) { return std::isnan(x) ? (std::signbit(x) ? 0 : 2) : 1; };
  if (rank(a) != rank(b)) return rank(a) < rank(b);
  return rank(a) == 1 && a < b;
}

CellValue fn_median(EvalContext& ctx, ArgList args) {
  auto numbers = numeric_argument_values(ctx, args);
  if (!numbers) return error(numbers.error());
  // MEDIAN of no numbers is #NUM!.
  if (numbers->empty()) return error(FormulaError::Num);
  std::sort(numbers->begin(), numbers->end(), total_less);
  const std::size_t n = numbers->size();
  // An odd count has one middle number: for 5 numbers, the one at index 2.
  if (n % 2 == 1) return CellValue::number((*numbers)[n / 2]);
  const double a = (*numbers)[n / 2 - 1];
  const double b = (*numbers)[n / 2];
  constexpr double kHalfMax = 8.988465674311579e307;
  // Twice kHalfMax is the largest finite double, so when both magnitudes are within it a + b
  // cannot overflow and one rounding suffices. Otherwise halving first avoids infinity: a = b =
  // 1e308 gives 1e308, where (a + b) / 2 would give inf.
  if (std::fabs(a) <= kHalfMax && std::fabs(b) <= kHalfMax) return CellValue::number((a + b) / 2);
  return CellValue::number(a / 2 + b / 2);
}

template <bool kMax>
CellValue fn_extreme(EvalContext& ctx, ArgList args) {
  if (auto value = from_summary(ctx, args, kMax ? SummaryFunction::Max : SummaryFunction::Min)) {
    return std::move(*value);
  }
  const auto numbers = numeric_argument_values(ctx, args);
  if (!numbers) return error(numbers.error());
  // MIN and MAX of no numbers give 0, not the infinities the loop starts from.
  if (numbers->empty()) return CellValue::number(0);
  double result =
      kMax ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  // std::fmax and std::fmin return the other operand when one is NaN, so a NaN does not displace a
  // number already held.
  for (const double x : *numbers) result = kMax ? std::fmax(result, x) : std::fmin(result, x);
  return CellValue::number(result);
}

enum class CountKind { Numbers, NonEmpty, Blank };

template <CountKind kKind>
CellValue fn_count(EvalContext& ctx, ArgList args) {
  constexpr SummaryFunction kSummary = kKind == CountKind::Numbers    ? SummaryFunction::Count
                                       : kKind == CountKind::NonEmpty ? SummaryFunction::CountA
                                                                      : SummaryFunction::CountBlank;
  if (auto value = from_summary(ctx, args, kSummary)) return std::move(*value);
  std::uint64_t count = 0;
  for (const ExprPtr& arg : args) {
    // Each value is classified on its own. The second callback reports n cells at once, and only
    // COUNTBLANK adds them.
    flatten_argument_values(
        ctx, *arg,
        [&](const CellValue& v) {
          switch (kKind) {
            case CountKind::Numbers:
              count += v.is_number();
              break;
            case CountKind::NonEmpty:
              count += !v.is_empty();
              break;
            case CountKind::Blank:
              count += v.is_empty();
              break;
          }
        },
        [&](std::uint64_t n) {
          // The addition saturates: with count at UINT64_MAX - 2 and n = 5, the count becomes
          // UINT64_MAX instead of wrapping to 2.
          if (kKind == CountKind::Blank) count = n > UINT64_MAX - count ? UINT64_MAX : count + n;
        });
  }
  return count_value(count);
}

// Holds the total and the number of matched cells that read as numbers; AVERAGEIF and AVERAGEIFS
// divide one by the other.
struct SumCount {
  double sum = 0;
  std::uint64_t count = 0;
};

// Adds the numbers of `values` at the matching positions, in order.
SumCount sum_matches(const std::vector<SparseList>& ranges, const std::vector<Criterion>& criteria,
                     const SparseList& values) {
  SumCount total;
  for_each_criteria_match(ranges, criteria, &values, [&](const CellValue& v, std::uint64_t repeat) {
    // A matched value that reads as no number is neither summed nor counted. The count grows by
    // repeat, so a run counts every cell in it.
    if (const auto x = value_to_number(v)) {
      // Runs of empty cells add zeros, which leave the sum unchanged.
      total.sum += *x;
      total.count += repeat;
    }
  });
  return total;
}

// The table of a range argument (see criteria_index.h); nothing for other arguments.
const CriteriaTable* table_of(EvalContext& ctx, const Expr& arg) {
  // An argument that is not a range expression gets no table, which sends the caller to a slower
  // route.
  if (arg.kind() != Expr::Kind::Range) return nullptr;
  return criteria_table(ctx, *expr_cell_range(ctx, arg));
}

// Tables for every argument `ranges` names (all of them, or nothing), asked for before any
// criterion is evaluated: their cells are final, so the order of evaluation is unchanged.
std::optional<std::vector<const CriteriaTable*>> tables_of(EvalContext& ctx, ArgList args,
                                                           std::size_t first, std::size_t step) {
  std::vector<const CriteriaTable*> tables;
  // With first = 0 and step = 2 over four arguments, the ranges at 0 and 2 are asked for. One
  // missing table discards them all.
  for (std::size_t i = first; i < args.size(); i += step) {
    const CriteriaTable* table = table_of(ctx, *args[i]);
    if (!table) return std::nullopt;
    tables.push_back(table);
  }
  return tables;
}

// The large range an argument names, once its pending cells are evaluated and every cell of it
// is final; nothing otherwise.
std::optional<CellRange> final_large_range(EvalContext& ctx, const Expr& arg) {
  if (arg.kind() != Expr::Kind::Range) return std::nullopt;
  const CellRange range = *expr_cell_range(ctx, arg);
  if (!summarised(ctx, range) || !summarise(ctx, range).complete) return std::nullopt;
  return range;
}

// A conditional aggregate of one criterion over large ranges, from their aligned tables (see
// criteria_index.h). The ranges are walked in the order the formula reads them: `range`, then
// the criterion, then `sums`; a multi-range form reads its sums first and ends with an error
// criterion as its result. Nothing when a range is small or not final.
std::optional<std::expected<SumCount, FormulaError>> aligned_total(EvalContext& ctx,
                                                                   const Expr& range,
                                                                   const Expr& criterion,
                                                                   const Expr* sums,
                                                                   bool multi_range_form = false) {
  std::optional<CellRange> sum_range;
  // In the multi-range form the sums range is checked first, the order in which SUMIFS reads its
  // arguments, and it must be large and final too.
  if (sums && multi_range_form && !(sum_range = final_large_range(ctx, *sums))) return std::nullopt;
  const auto criteria_range = final_large_range(ctx, range);
  if (!criteria_range) return std::nullopt;
  // In the single-criterion form the sums range needs only a summary; it does not have to be
  // final.
  if (sums && !multi_range_form) {
    // Checked before the criterion is evaluated, which a walk falling back evaluates again.
    if (sums->kind() != Expr::Kind::Range) return std::nullopt;
    sum_range = *expr_cell_range(ctx, *sums);
    if (!summarised(ctx, *sum_range)) return std::nullopt;
  }
  const CellValue value = evaluate_expr(ctx, criterion);
  // Only the multi-range form ends on an error criterion. The single form passes the error on as a
  // criterion like any other value.
  if (multi_range_form && value.is_error()) return std::unexpected(value.as_error());
  // These tables are aligned with the criteria range and, when sums are asked for, with the sums
  // range. Without them the caller falls back.
  const AlignedTables* tables = aligned_tables(ctx, *criteria_range, sum_range, sums != nullptr);
  if (!tables) return std::nullopt;
  const CriteriaTotal total = tables->total(Criterion(value));
  return SumCount{total.sum, total.count};
}

std::expected<SumCount, FormulaError> single_criterion_sum(EvalContext& ctx, ArgList args) {
  // SUMIF(range, criterion) without a third argument sums the criteria range itself.
  const Expr* sums = args.size() >= 3 ? args[2].get() : args[0].get();
  // Three routes are tried in turn: aligned tables of large final ranges, then per-range criteria
  // tables, then a walk over the flattened cells.
  if (auto total = aligned_total(ctx, *args[0], *args[1], sums)) return *total;
  if (const CriteriaTable* range = table_of(ctx, *args[0])) {
    const CriteriaTable* sums = args.size() >= 3 ? table_of(ctx, *args[2]) : range;
    // When the criteria range has a table but the sums do not, the walk below is used.
    if (sums) {
      const CriteriaTotal total =
          criteria_total({range}, {Criterion(evaluate_expr(ctx, *args[1]))}, sums);
      return SumCount{total.sum, total.count};
    }
  }
  std::vector<SparseList> ranges;
  ranges.push_back(flatten_sparse(ctx, *args[0]));
  std::vector<Criterion> criteria{Criterion(evaluate_expr(ctx, *args[1]))};
  if (args.size() >= 3) return sum_matches(ranges, criteria, flatten_sparse(ctx, *args[2]));
  return sum_matches(ranges, criteria, ranges[0]);
}

CellValue fn_sumif(EvalContext& ctx, ArgList args) {
  if (args.size() < 2) return error(FormulaError::Error);
  // single_criterion_sum has no error path, since aligned_total returns errors only in its
  // multi-range form, so its value is read without a check.
  return CellValue::number(single_criterion_sum(ctx, args)->sum);
}

CellValue fn_averageif(EvalContext& ctx, ArgList args) {
  if (args.size() < 2) return error(FormulaError::Error);
  const SumCount total = *single_criterion_sum(ctx, args);
  if (total.count == 0) return error(FormulaError::DivZero);
  return CellValue::number(total.sum / static_cast<double>(total.count));
}

CellValue fn_countif(EvalContext& ctx, ArgList args) {
  if (args.size() < 2) return error(FormulaError::Error);
  // With no sums argument only the count of matches is used. The same three routes as SUMIF
  // follow.
  if (auto total = aligned_total(ctx, *args[0], *args[1], nullptr)) {
    return count_value((*total)->count);
  }
  if (const CriteriaTable* range = table_of(ctx, *args[0])) {
    return count_value(
        criteria_total({range}, {Criterion(evaluate_expr(ctx, *args[1]))}, nullptr).count);
  }
  std::vector<SparseList> ranges;
  ranges.push_back(flatten_sparse(ctx, *args[0]));
  std::vector<Criterion> criteria{Criterion(evaluate_expr(ctx, *args[1]))};
  std::uint64_t count = 0;
  // Each match adds repeat, the number of cells it stands for.
  for_each_criteria_match(ranges, criteria, nullptr,
                          [&](const CellValue&, std::uint64_t repeat) { count += repeat; });
  return count_value(count);
}

// The criteria of the (range, criterion) pairs of `args`, evaluated in order; the first error
// criterion ends the list with that error.
std::expected<std::vector<Criterion>, FormulaError> pair_criteria(EvalContext& ctx, ArgList args) {
  std::vector<Criterion> criteria;
  // Testing i + 1 < size pairs the arguments two by two and drops an unpaired last one: with 5
  // arguments, criteria come from 1 and 3, and argument 4 is ignored.
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    const CellValue criterion = evaluate_expr(ctx, *args[i + 1]);
    if (criterion.is_error()) return std::unexpected(criterion.as_error());
    criteria.emplace_back(criterion);
  }
  return criteria;
}

// COUNTIFS, SUMIFS and AVERAGEIFS over tables, when every range of `pairs` has one (and `sums`
// is given when `with_sums`); nothing otherwise.
std::optional<std::expected<CriteriaTotal, FormulaError>> indexed_pairs(EvalContext& ctx,
                                                                        ArgList pairs,
                                                                        const Expr* sums) {
  const CriteriaTable* sum_table = nullptr;
  // The sums table is asked for first, then the range tables, and only then are criteria
  // evaluated. A fallback therefore has evaluated no criterion yet.
  if (sums && !(sum_table = table_of(ctx, *sums))) return std::nullopt;
  // An odd trailing argument is trimmed off, so only ranges that have a criterion need a table.
  auto tables = tables_of(ctx, pairs.first(pairs.size() - pairs.size() % 2), 0, 2);
  if (!tables) return std::nullopt;
  const auto criteria = pair_criteria(ctx, pairs);
  if (!criteria) return std::unexpected(criteria.error());
  return criteria_total(*tables, *criteria, sum_table);
}

CellValue fn_countifs(EvalContext& ctx, ArgList args) {
  // A single pair tries the aligned route in its multi-range form, where an error criterion
  // becomes the result.
  if (args.size() == 2) {
    if (auto total = aligned_total(ctx, *args[0], *args[1], nullptr, true)) {
      if (!*total) return error(total->error());
      return count_value((*total)->count);
    }
  }
  if (auto indexed = indexed_pairs(ctx, args, nullptr)) {
    if (!*indexed) return error(indexed->error());
    return count_value((*indexed)->count);
  }
  // Otherwise the pairs are read by criteria_pairs_mask and walked cell by cell; an error it
  // reports is the result.
  const auto pairs = criteria_pairs_mask(ctx, args);
  if (!pairs) return error(pairs.error());
  std::uint64_t count = 0;
  for_each_criteria_match(pairs->ranges, pairs->criteria, nullptr,
                          [&](const CellValue&, std::uint64_t repeat) { count += repeat; });
  return count_value(count);
}

std::expected<SumCount, FormulaError> multi_criteria_sum(EvalContext& ctx, ArgList args) {
  // SUMIFS(sums, range, criterion) is the one-pair case: sums at index 0, the pair at 1 and 2.
  if (args.size() == 3) {
    if (auto total = aligned_total(ctx, *args[1], *args[2], args[0].get(), true)) return *total;
  }
  // subspan(1) leaves only the (range, criterion) pairs; the sums are passed separately.
  if (auto indexed = indexed_pairs(ctx, args.subspan(1), args[0].get())) {
    if (!*indexed) return std::unexpected(indexed->error());
    return SumCount{(*indexed)->sum, (*indexed)->count};
  }
  const SparseList values = flatten_sparse(ctx, *args[0]);
  const auto pairs = criteria_pairs_mask(ctx, args.subspan(1));
  if (!pairs) return std::unexpected(pairs.error());
  return sum_matches(pairs->ranges, pairs->criteria, values);
}

CellValue fn_sumifs(EvalContext& ctx, ArgList args) {
  if (args.empty()) return error(FormulaError::Error);
  const auto total = multi_criteria_sum(ctx, args);
  if (!total) return error(total.error());
  return CellValue::number(total->sum);
}

CellValue fn_averageifs(EvalContext& ctx, ArgList args) {
  if (args.empty()) return error(FormulaError::Error);
  const auto total = multi_criteria_sum(ctx, args);
  if (!total) return error(total.error());
  if (total->count == 0) return error(FormulaError::DivZero);
  return CellValue::number(total->sum / static_cast<double>(total->count));
}

// Each entry's RangeArguments must match the positions its function reads as ranges. For SUMIFS,
// FirstAndOdd marks the sums at 0 and the ranges at 1, 3, 5 and so on.
constexpr FunctionEntry kAggregateFunctions[] = {
    {"SUM", fn_sum, RangeArguments::All},
    {"PRODUCT", fn_product, RangeArguments::All},
    {"AVERAGE", fn_average, RangeArguments::All},
    {"MEDIAN", fn_median, RangeArguments::All},
    {"MIN", fn_extreme<false>, RangeArguments::All},
    {"MAX", fn_extreme<true>, RangeArguments::All},
    {"COUNT", fn_count<CountKind::Numbers>, RangeArguments::All},
    {"COUNTA", fn_count<CountKind::NonEmpty>, RangeArguments::All},
    {"COUNTBLANK", fn_count<CountKind::Blank>, RangeArguments::All},
    {"SUMIF", fn_sumif, RangeArguments::FirstAndThird},
    {"COUNTIF", fn_countif, RangeArguments::FirstAndThird},
    {"AVERAGEIF", fn_averageif, RangeArguments::FirstAndThird},
    {"COUNTIFS", fn_countifs, RangeArguments::Even},
    {"SUMIFS", fn_sumifs, RangeArguments::FirstAndOdd},
    {"AVERAGEIFS", fn_averageifs, RangeArguments::FirstAndOdd},
};

}  // namespace

std::span<const FunctionEntry> aggregate_functions() {
  return kAggregateFunctions;
}

}  // namespace quillo
