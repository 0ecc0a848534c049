/*
 * Parses a criterion value once into a test kind with an optional number and text, then matches
 * many values against it. A text criterion that starts with an operator becomes a numeric test
 * when its operand reads as a number, a text equality or inequality for "=" and "<>" otherwise,
 * and a test that never passes for the other operators. equality() and comparison() hand the
 * parsed test to index-based callers, and key() gives a byte string for caches.
 * for_each_criteria_match walks several sparse lists together and reports a run of positions empty
 * in every list as one call.
 */
#include "formula/criteria.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "model/unicode.h"

namespace quillo {

Criterion::Criterion(const CellValue& criterion) {
  if (criterion.is_text()) {
    const std::string_view trimmed = trim_white_space(criterion.as_text());
    // The two-character operators come before their one-character prefixes, so "<=5" reads as "<="
    // with operand 5, not "<" with operand "=5".
    static constexpr struct {
      std::string_view prefix;
      Test test;
    } kPrefixes[] = {{"<=", Test::Le}, {">=", Test::Ge}, {"<>", Test::Ne},
                     {"<", Test::Lt},  {">", Test::Gt},  {"=", Test::Eq}};
    for (const auto& [prefix, test] : kPrefixes) {
      if (!trimmed.starts_with(prefix)) continue;
      const std::string_view operand = trim_white_space(trimmed.substr(prefix.size()));
      number_ = text_to_number(operand);
      if (number_) {
        test_ = test;
      } else if (test == Test::Eq || test == Test::Ne) {
        test_ = test == Test::Eq ? Test::TextEq : Test::TextNe;
        text_ = std::string(operand);
      } else {
        // An ordering against an operand that is not a number, such as ">abc", never matches.
        test_ = Test::Never;
      }
      return;
    }
  }
  // Reached for non-text criteria and for text without an operator; both forms are kept, so a
  // number matches by number and a value without one matches by text.
  test_ = Test::Plain;
  number_ = value_to_number(criterion);
  text_ = value_to_text(criterion);
}

std::optional<Criterion::Equality> Criterion::equality() const {
  const auto usable = [](std::optional<double> x) {
    return x && !std::isnan(*x) ? x : std::nullopt;
  };
  switch (test_) {
    case Test::Plain:
      // A plain number matches equal numbers and also values without a number whose text equals
      // its text; a NaN number is dropped, since no index key can equal it.
      if (number_) return Equality{usable(number_), text_, std::nullopt};
      return Equality{std::nullopt, std::nullopt, text_};
    case Test::Eq:
      return Equality{usable(number_), std::nullopt, std::nullopt};
    case Test::TextEq:
      return Equality{std::nullopt, std::nullopt, text_};
    default:
      return std::nullopt;
  }
}

std::optional<Criterion::Comparison> Criterion::comparison() const {
  switch (test_) {
    case Test::Le:
      // These tests are only set when the operand read as a number, so number_ is present here.
      return Comparison{Op::Le, *number_};
    case Test::Ge:
      return Comparison{Op::Ge, *number_};
    case Test::Ne:
      return Comparison{Op::Ne, *number_};
    case Test::Lt:
      return Comparison{Op::Lt, *number_};
    case Test::Gt:
      return Comparison{Op::Gt, *number_};
    case Test::Eq:
      return Comparison{Op::Eq, *number_};
    default:
      return std::nullopt;
  }
}

std::string Criterion::key() const {
  std::string key(1 + sizeof(double), '\0');
  // The first byte packs the test and whether a number is present: Ge with a number gives 2 * 2 +
  // 1 = 5. The number's bytes follow (zero without one), then the text.
  key[0] = static_cast<char>(static_cast<int>(test_) * 2 + (number_ ? 1 : 0));
  if (number_) std::memcpy(key.data() + 1, &*number_, sizeof(double));
  return key += text_;
}

bool Criterion::matches(const CellValue& value, std::optional<double> number) const {
  switch (test_) {
    case Test::Plain: {
      if (number_) {
        // A value with a number is judged by it alone: 5 matches plain 5 and 6 fails without a
        // text check; only values lacking a number reach the text comparison.
        if (const auto v = number) return *v == *number_;
      }
      if (value.is_text()) return value.as_text() == text_;
      return value_to_text(value) == text_;
    }
    case Test::TextEq:
      return value_to_text(value) == text_;
    case Test::TextNe:
      return value_to_text(value) != text_;
    case Test::Never:
      return false;
    default:
      break;
  }
  const auto v = number;
  if (!v) return false;
  const double x = *number_;
  switch (test_) {
    case Test::Le:
      return *v <= x;
    case Test::Ge:
      return *v >= x;
    case Test::Ne:
      return *v != x;
    case Test::Lt:
      return *v < x;
    case Test::Gt:
      return *v > x;
    case Test::Eq:
      return *v == x;
    default:
      return false;
  }
}

bool criteria_matches(const CellValue& value, const CellValue& criterion) {
  return Criterion(criterion).matches(value);
}

void for_each_criteria_match(const std::vector<SparseList>& ranges,
                             const std::vector<Criterion>& criteria, const SparseList* values,
                             const std::function<void(const CellValue&, std::uint64_t)>& on_match) {
  static const CellValue kEmpty;
  if (ranges.empty()) return;  // an empty mask selects nothing
  std::vector<const SparseList*> lists;
  for (const SparseList& list : ranges) lists.push_back(&list);
  if (values) lists.push_back(values);
  std::uint64_t length = std::numeric_limits<std::uint64_t>::max();
  for (const SparseList* list : lists) length = std::min(length, list->length());

  // Decided once, so gaps between stored cells need no test position by position.
  bool empty_matches = true;
  for (const Criterion& criterion : criteria)
    empty_matches = empty_matches && criterion.matches(kEmpty);

  std::vector<std::size_t> cursor(lists.size(), 0);
  std::uint64_t next = 0;  // first position not yet accounted for
  while (true) {
    // The next position stored by any list, or length when all are spent. Example: lengths 10 and
    // 8 give 8; stored positions {2,5} and {5} first give at = 2, so positions 0 and 1 are
    // reported as one call with repeat 2 when empty_matches.
    std::uint64_t at = length;
    for (std::size_t j = 0; j < lists.size(); ++j) {
      if (cursor[j] < lists[j]->stored()) at = std::min(at, lists[j]->position(cursor[j]));
    }
    if (at > next && empty_matches) on_match(kEmpty, at - next);
    if (at >= length) return;
    auto value_of = [&](std::size_t j) -> const CellValue& {
      const bool here = cursor[j] < lists[j]->stored() && lists[j]->position(cursor[j]) == at;
      return here ? lists[j]->value(cursor[j]) : kEmpty;
    };
    bool all = true;
    // Only the first ranges.size() criteria are tested, each against its own range; values has no
    // criterion.
    for (std::size_t j = 0; j < ranges.size() && all; ++j) all = criteria[j].matches(value_of(j));
    if (all) on_match(values ? value_of(lists.size() - 1) : kEmpty, 1);
    for (std::size_t j = 0; j < lists.size(); ++j) {
      if (cursor[j] < lists[j]->stored() && lists[j]->position(cursor[j]) == at) ++cursor[j];
    }
    next = at + 1;
  }
}

std::expected<CriteriaPairs, FormulaError> criteria_pairs_mask(EvalContext& ctx, ArgList args) {
  CriteriaPairs pairs;
  // Each range is flattened before its criterion is evaluated; an odd last argument never enters
  // the loop.
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    pairs.ranges.push_back(flatten_sparse(ctx, *args[i]));
    const CellValue criterion = evaluate_expr(ctx, *args[i + 1]);
    if (criterion.is_error()) return std::unexpected(criterion.as_error());
    pairs.criteria.emplace_back(criterion);
  }
  return pairs;
}

}  // namespace quillo
