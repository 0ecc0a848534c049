// Random sheets through the recalculation and through a plain recursive evaluator kept here:
// formulas parsed per cell with absolute references, ranges expanded cell by cell, lookups
// and sums walked in full. Shared trees, running sums, lookup indexes, sparse range walks and
// deferred chains must not change a single value.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "formula/criteria.h"
#include "formula/parser.h"
#include "formula/recalc.h"
#include "model/cell_address.h"
#include "model/number_text.h"
#include "model/unicode.h"
#include "random_sheets.h"

namespace quillo {
namespace {

// ---- The reference evaluator ----------------------------------------------------------------

class Reference {
 public:
  explicit Reference(const SheetInputs& inputs) : inputs_(inputs) {}

  // Every stored cell, visited in row-major order as the recalculation does.
  std::map<std::pair<std::uint32_t, std::uint32_t>, CellValue> evaluate_all() {
    // Keys are (row, col) pairs, the reverse of CellCoord's {col, row}, so the sorted set yields
    // row-major order. The order matters because a cell reached while a cycle is open caches a
    // value that depends on which cell of the cycle the walk entered first.
    std::set<std::pair<std::uint32_t, std::uint32_t>> keys;  // (row, col)
    for (const auto& [cell, raw] : inputs_) keys.insert({cell.row, cell.col});
    std::map<std::pair<std::uint32_t, std::uint32_t>, CellValue> out;
    // cell() takes the column first, so the pair is swapped here; every stored cell gets an entry,
    // including those whose raw text is empty.
    for (const auto& [row, col] : keys) out[{row, col}] = cell(col, row);
    return out;
  }

 private:
  using Key = std::pair<std::uint32_t, std::uint32_t>;

  // A cached value is returned first; a cell already on the current evaluation path yields a Cycle
  // error; a missing or empty input yields the empty value. Example: with A1 "=B1" and B1 "=A1+1",
  // evaluating A1 marks it and evaluates B1, which reads A1 and gets Cycle. B1 caches whatever its
  // addition makes of that error, and A1 then caches B1's value.
  CellValue cell(std::uint32_t col, std::uint32_t row) {
    const Key key{row, col};
    if (const auto it = cache_.find(key); it != cache_.end()) return it->second;
    // Not cached, since the marked cell caches its own finished value once its formula completes.
    if (in_progress_.contains(key)) return CellValue::error(FormulaError::Cycle);
    const auto input = inputs_.find(CellCoord{col, row});
    // A cell absent from the inputs and one stored with empty text read alike as the empty value,
    // and neither is cached.
    if (input == inputs_.end() || input->second.empty()) return {};
    const std::string& raw = input->second;
    CellValue value;
    if (raw.front() == '=') {
      in_progress_.insert(key);
      // A failed parse becomes this cell's value as the parser's own error.
      const auto tree = parse_formula(std::string_view(raw).substr(1));
      value = tree ? expr(**tree) : CellValue::error(tree.error());
      in_progress_.erase(key);
    } else {
      value = literal(raw);
    }
    cache_[key] = value;
    return value;
  }

  // A leading apostrophe keeps the rest as text. Otherwise the trimmed text is tried as a decimal,
  // then as a decimal before '%' divided by 100, then as TRUE or FALSE in any case. Example: " 50
  // % " trims to "50 %", and the part before '%' trims to "50", giving 0.5. Whitespace-only text
  // is empty, and any other unread text stays as the untrimmed original.
  static CellValue literal(const std::string& raw) {
    if (raw.size() > 1 && raw.front() == '\'') return CellValue::text(raw.substr(1));
    const std::string_view trimmed = trim_white_space(raw);
    if (trimmed.empty()) return {};
    if (const auto x = parse_decimal(trimmed)) return CellValue::number(*x);
    if (trimmed.back() == '%') {
      if (const auto x = parse_decimal(trim_white_space(trimmed.substr(0, trimmed.size() - 1)))) {
        return CellValue::number(*x / 100);
      }
    }
    const std::string upper = to_upper_full(trimmed);
    if (upper == "TRUE") return CellValue::boolean(true);
    if (upper == "FALSE") return CellValue::boolean(false);
    return CellValue::text(raw);
  }

  struct Rect {
    std::uint32_t c0, r0, c1, r1;
  };
  // A range in either corner order and a single cell reference both become rectangles, a cell as a
  // one-by-one one. Any other expression yields nothing, which callers turn into #REF or #N/A.
  static std::optional<Rect> rect(const Expr& e) {
    if (const auto* r = e.as<RangeExpr>()) {
      return Rect{std::min(r->c0, r->c1), std::min(r->r0, r->r1), std::max(r->c0, r->c1),
                  std::max(r->r0, r->r1)};
    }
    if (const auto* c = e.as<CellRefExpr>()) return Rect{c->col, c->row, c->col, c->row};
    return std::nullopt;
  }

  // A Range expands row by row, left to right, into one value per cell, empty cells included. Each
  // is read through cell(), so its formula is evaluated and cached. Any other argument, including
  // a single cell reference, is evaluated once into one value.
  std::vector<CellValue> flatten(const Expr& arg) {
    std::vector<CellValue> values;
    if (arg.kind() == Expr::Kind::Range) {
      const Rect r = *rect(arg);
      for (std::uint32_t row = r.r0; row <= r.r1; ++row) {
        for (std::uint32_t col = r.c0; col <= r.c1; ++col) values.push_back(cell(col, row));
      }
    } else {
      values.push_back(expr(arg));
    }
    return values;
  }

  // A range met as a plain value is #VALUE. A unary operator passes errors through and gives
  // #VALUE for an operand that does not read as a number. Any op other than '-' leaves the number
  // unchanged.
  CellValue expr(const Expr& e) {
    switch (e.kind()) {
      case Expr::Kind::Number:
        return CellValue::number(e.as<NumberExpr>()->value);
      case Expr::Kind::Text:
        return CellValue::text(e.as<TextExpr>()->value);
      case Expr::Kind::Bool:
        return CellValue::boolean(e.as<BoolExpr>()->value);
      case Expr::Kind::CellRef:
        return cell(e.as<CellRefExpr>()->col, e.as<CellRefExpr>()->row);
      case Expr::Kind::Range:
        return CellValue::error(FormulaError::Value);
      case Expr::Kind::Unary: {
        const auto* u = e.as<UnaryExpr>();
        const CellValue v = expr(*u->operand);
        if (v.is_error()) return v;
        const auto x = value_to_number(v);
        if (!x) return CellValue::error(FormulaError::Value);
        return CellValue::number(u->op == '-' ? -*x : *x);
      }
      case Expr::Kind::Binary: {
        const auto* b = e.as<BinaryExpr>();
        const CellValue l = expr(*b->lhs);
        // Both operands are evaluated before apply_binary sees them, even when the left one is an
        // error, so every cell either side reads is visited and cached left to right.
        const CellValue r = expr(*b->rhs);
        return apply_binary(b->op, l, r);
      }
      case Expr::Kind::Function:
        return call(*e.as<FunctionExpr>());
    }
    return CellValue::error(FormulaError::Error);
  }

  // Numbers are appended, and booleans as 1 and 0; texts and empty values are skipped. The first
  // error is returned, and an empty value means there was none. The vector is appended to and
  // never cleared, so one list can gather several arguments.
  static CellValue numbers_or_error(const std::vector<CellValue>& values,
                                    std::vector<double>& numbers) {
    for (const CellValue& v : values) {
      if (v.is_error()) return v;  // the first one, after the whole argument was evaluated
      if (v.is_number()) numbers.push_back(v.as_number());
      if (v.is_bool()) numbers.push_back(v.as_bool() ? 1 : 0);
    }
    return {};
  }

  // Arguments are evaluated per branch, so which cells get visited, and in what order, differs
  // between functions; a name not listed ends with #NAME.
  CellValue call(const FunctionExpr& f) {
    const auto& a = f.args;
    const std::string& n = f.name;
    std::vector<CellValue> all;
    const auto flatten_all = [&] {
      for (const auto& arg : a) {
        for (CellValue& v : flatten(*arg)) all.push_back(std::move(v));
      }
    };
    if (n == "SUM") {
      // The first error ends the call once its argument is flattened.
      double sum = -0.0;
      // sum started at -0.0, so a SUM of no numbers, or only of -0, stays -0, while any +0 turns
      // it into +0. Each argument is checked before the next is evaluated, so no later argument is
      // visited once an error is met.
      for (const auto& arg : a) {
        std::vector<double> numbers;
        if (CellValue e = numbers_or_error(flatten(*arg), numbers); e.is_error()) return e;
        for (const double x : numbers) sum += x;
      }
      return CellValue::number(sum);
    }
    // All arguments are gathered into one list first, stopping at the first error before later
    // arguments are evaluated.
    if (n == "AVERAGE" || n == "MIN" || n == "MAX" || n == "PRODUCT") {
      std::vector<double> numbers;
      for (const auto& arg : a) {
        if (CellValue e = numbers_or_error(flatten(*arg), numbers); e.is_error()) return e;
      }
      if (n == "PRODUCT") {
        double product = 1;
        for (const double x : numbers) product *= x;
        return CellValue::number(product);
      }
      if (n == "AVERAGE") {
        // AVERAGE also sums from -0.0, so AVERAGE(-0) is -0 / 1 = -0.
        if (numbers.empty()) return CellValue::error(FormulaError::DivZero);
        double sum = -0.0;
        for (const double x : numbers) sum += x;
        return CellValue::number(sum / static_cast<double>(numbers.size()));
      }
      // With no numbers, MIN and MAX give 0 rather than the infinities they start from.
      if (numbers.empty()) return CellValue::number(0);
      // fmin and fmax fold the list: for MIN(3, -2) the value goes from +infinity to 3 to -2.
      double extreme = n == "MIN" ? INFINITY : -INFINITY;
      for (const double x : numbers)
        extreme = n == "MIN" ? std::fmin(extreme, x) : std::fmax(extreme, x);
      return CellValue::number(extreme);
    }
    // None of the three stops at errors. COUNT counts only number values, COUNTA counts every
    // non-empty value including errors, and COUNTBLANK counts empty values. A single cell argument
    // goes through expr, so COUNTBLANK(A1) with A1 absent counts 1.
    if (n == "COUNT" || n == "COUNTA" || n == "COUNTBLANK") {
      flatten_all();
      double count = 0;
      for (const CellValue& v : all) {
        count += n == "COUNT" ? v.is_number() : (n == "COUNTA" ? !v.is_empty() : v.is_empty());
      }
      return CellValue::number(count);
    }
    // Values that do not read as numbers are ignored. AND is TRUE unless a zero was seen, and OR
    // is TRUE only if a non-zero was seen, so with nothing readable AND gives TRUE and OR gives
    // FALSE.
    if (n == "AND" || n == "OR") {
      bool any_true = false, any_false = false;
      for (const auto& arg : a) {
        for (const CellValue& v : flatten(*arg)) {
          if (v.is_error()) return v;
          if (const auto x = value_to_number(v)) (*x != 0 ? any_true : any_false) = true;
        }
      }
      return CellValue::boolean(n == "AND" ? !any_false : any_true);
    }
    // Only the chosen branch is evaluated, so cells read only by the other branch are not visited.
    // A false condition with no third argument gives FALSE.
    if (n == "IF") {
      if (a.size() < 2) return CellValue::error(FormulaError::Error);
      const CellValue c = expr(*a[0]);
      if (c.is_error()) return c;
      if (value_to_bool(c)) return expr(*a[1]);
      return a.size() > 2 ? expr(*a[2]) : CellValue::boolean(false);
    }
    if (n == "IFERROR") {
      if (a.size() < 2) return CellValue::error(FormulaError::Error);
      const CellValue v = expr(*a[0]);
      return v.is_error() ? expr(*a[1]) : v;
    }
    if (n == "ABS") {
      const CellValue v = a.empty() ? CellValue::error(FormulaError::Error) : expr(*a[0]);
      if (v.is_error()) return v;
      const auto x = value_to_number(v);
      return x ? CellValue::number(std::fabs(*x)) : CellValue::error(FormulaError::Value);
    }
    // The order is the range, then the criterion, then the sum range; without a third argument the
    // range sums itself. The lists are paired by position in row-major order, whatever their
    // shapes. With range A1:A3 and sum range B1:C2, the sums are B1, C1, B2, C2, so a match at A2
    // (position 1) adds C1.
    if (n == "COUNTIF" || n == "SUMIF" || n == "AVERAGEIF") {
      if (a.size() < 2) return CellValue::error(FormulaError::Error);
      const std::vector<CellValue> range = flatten(*a[0]);
      const CellValue criterion = expr(*a[1]);
      const std::vector<CellValue> sums = a.size() >= 3 && n != "COUNTIF" ? flatten(*a[2]) : range;
      std::vector<bool> mask;
      for (const CellValue& v : range) mask.push_back(criteria_matches(v, criterion));
      return masked_total(n, mask, n == "COUNTIF" ? nullptr : &sums);
    }
    // The sum range comes first for SUMIFS and AVERAGEIFS, so pairs start at index 1 there and at
    // 0 for COUNTIFS, and an unpaired last argument is ignored. The mask is the position-wise AND
    // of each pair's matches, cut to the shortest list: ranges of 5 and 3 cells leave 3 positions.
    // With no pair the mask is empty, so COUNTIFS and SUMIFS give 0 and AVERAGEIFS gives #DIV/0.
    if (n == "COUNTIFS" || n == "SUMIFS" || n == "AVERAGEIFS") {
      const bool counting = n == "COUNTIFS";
      if (!counting && a.empty()) return CellValue::error(FormulaError::Error);
      const std::vector<CellValue> sums = counting ? std::vector<CellValue>{} : flatten(*a[0]);
      std::optional<std::vector<bool>> mask;
      for (std::size_t i = counting ? 0 : 1; i + 1 < a.size(); i += 2) {
        const std::vector<CellValue> range = flatten(*a[i]);
        const CellValue criterion = expr(*a[i + 1]);
        if (criterion.is_error()) return criterion;
        std::vector<bool> matches;
        for (const CellValue& v : range) matches.push_back(criteria_matches(v, criterion));
        if (mask) {
          matches.resize(std::min(matches.size(), mask->size()));
          for (std::size_t k = 0; k < matches.size(); ++k) matches[k] = matches[k] && (*mask)[k];
        }
        mask = std::move(matches);
      }
      return masked_total(n == "COUNTIFS" ? "COUNTIF"
                          : n == "SUMIFS" ? "SUMIF"
                                          : "AVERAGEIF",
                          mask.value_or(std::vector<bool>{}), counting ? nullptr : &sums);
    }
    if (n == "MATCH") return match(a);
    if (n == "VLOOKUP" || n == "HLOOKUP") return table_lookup(a, n == "VLOOKUP");
    // Row and column are read as numbers and passed through saturating_cast. A missing or
    // unreadable row counts as 0 and so gives #VALUE, and an unreadable column counts as absent.
    // With no column, a one-row range takes the single number as its column: INDEX(A1:D1,3)
    // becomes row 1, column 3 and reads C1.
    if (n == "INDEX") {
      const auto r = a.empty() ? std::nullopt : rect(*a[0]);
      if (!r) return CellValue::error(FormulaError::Ref);
      const auto number = [&](std::size_t i) -> std::optional<std::int64_t> {
        if (i >= a.size()) return std::nullopt;
        const auto x = value_to_number(expr(*a[i]));
        if (!x) return std::nullopt;
        return saturating_cast<std::int64_t>(*x);
      };
      const auto row_arg = number(1);
      const auto col_arg = number(2);
      std::int64_t row = row_arg.value_or(0), col = 1;
      if (col_arg) {
        col = *col_arg;
      } else if (r->r0 == r->r1) {
        col = row;
        row = 1;
      }
      if (row < 1 || col < 1) return CellValue::error(FormulaError::Value);
      if (row > std::int64_t{r->r1} - r->r0 + 1 || col > std::int64_t{r->c1} - r->c0 + 1) {
        return CellValue::error(FormulaError::Ref);
      }
      return cell(r->c0 + static_cast<std::uint32_t>(col - 1),
                  r->r0 + static_cast<std::uint32_t>(row - 1));
    }
    return CellValue::error(FormulaError::Name);
  }

  // COUNTIF, SUMIF or AVERAGEIF of the positions up to the shorter of `mask` and `sums`.
  static CellValue masked_total(const std::string& name, const std::vector<bool>& mask,
                                const std::vector<CellValue>* sums) {
    // With sums, a matched position counts only if its sum reads as a number. So mask {T,F,T} with
    // sums {4, 9, v}, where v does not read, gives SUMIF 4 and AVERAGEIF 4 / 1. The total starts
    // at +0, unlike SUM.
    double total = 0;
    double count = 0;
    const std::size_t length = sums ? std::min(mask.size(), sums->size()) : mask.size();
    for (std::size_t i = 0; i < length; ++i) {
      if (!mask[i]) continue;
      if (!sums) {
        ++count;
      } else if (const auto x = value_to_number((*sums)[i])) {
        total += *x;
        ++count;
      }
    }
    if (name == "COUNTIF") return CellValue::number(count);
    if (name == "SUMIF") return CellValue::number(total);
    if (count == 0) return CellValue::error(FormulaError::DivZero);
    return CellValue::number(total / count);
  }

  // The walk of a lookup line: the 0-based position found, or nothing.
  std::optional<std::uint32_t> walk(const std::vector<Key>& line, const CellValue& key, int type) {
    std::optional<std::uint32_t> found;
    for (std::uint32_t i = 0; i < line.size(); ++i) {
      const CellValue v = cell(line[i].second, line[i].first);
      if (type == 0) {
        if (values_equal(key, v)) return i;
        continue;
      }
      const bool in_order = type > 0 ? value_le_ignore_case(v, key) : value_le_ignore_case(key, v);
      if (!in_order) break;
      found = i;
    }
    return found;
  }

  // A one-row rectangle is walked across, and any taller one down its first column only, so
  // MATCH(k, A1:C5, 0) looks at A1..A5. The type defaults to 1, stays 1 when unreadable, and is
  // reduced to its sign; the result is 1-based.
  CellValue match(const std::vector<ExprPtr>& a) {
    if (a.size() < 2) return CellValue::error(FormulaError::Error);
    const CellValue key = expr(*a[0]);
    const auto r = rect(*a[1]);
    if (!r) return CellValue::error(FormulaError::NotAvailable);
    std::int64_t type = 1;
    if (a.size() > 2) {
      if (const auto x = value_to_number(expr(*a[2]))) type = saturating_cast<std::int64_t>(*x);
    }
    std::vector<Key> line;
    if (r->r0 == r->r1) {
      for (std::uint32_t c = r->c0; c <= r->c1; ++c) line.push_back({r->r0, c});
    } else {
      for (std::uint32_t row = r->r0; row <= r->r1; ++row) line.push_back({row, r->c0});
    }
    const auto found = walk(line, key, type == 0 ? 0 : (type > 0 ? 1 : -1));
    if (!found) return CellValue::error(FormulaError::NotAvailable);
    return CellValue::number(*found + 1.0);
  }

  // Arguments are read in order and stop at the first failure. An error key is returned, and a
  // non-range table gives #REF. An index that is unreadable or below 1 gives #VALUE, and one past
  // the table's width (VLOOKUP) or height (HLOOKUP) gives #REF.
  CellValue table_lookup(const std::vector<ExprPtr>& a, bool vertical) {
    if (a.size() < 3) return CellValue::error(FormulaError::Error);
    const CellValue key = expr(*a[0]);
    if (key.is_error()) return key;
    const auto r = rect(*a[1]);
    if (!r) return CellValue::error(FormulaError::Ref);
    const auto index = value_to_number(expr(*a[2]));
    if (!index) return CellValue::error(FormulaError::Value);
    const auto column = saturating_cast<std::int64_t>(*index);
    if (column < 1) return CellValue::error(FormulaError::Value);
    const std::int64_t span = vertical ? std::int64_t{r->c1} - r->c0 : std::int64_t{r->r1} - r->r0;
    if (column > span + 1) return CellValue::error(FormulaError::Ref);
    // The walk is approximate unless a fourth argument reads as the number 0.
    int type = 1;
    if (a.size() >= 4) {
      const auto mode = value_to_number(expr(*a[3]));
      if (mode && *mode == 0) type = 0;
    }
    std::vector<Key> line;
    if (vertical) {
      for (std::uint32_t row = r->r0; row <= r->r1; ++row) line.push_back({row, r->c0});
    } else {
      for (std::uint32_t col = r->c0; col <= r->c1; ++col) line.push_back({r->r0, col});
    }
    const auto found = walk(line, key, type);
    if (!found) return CellValue::error(FormulaError::NotAvailable);
    // VLOOKUP(k, A1:C9, 3, 0) finding position 3 reads C4: column A plus offset 2, row 1 plus 3.
    const auto offset = static_cast<std::uint32_t>(column - 1);
    return vertical ? cell(r->c0 + offset, r->r0 + *found) : cell(r->c0 + *found, r->r0 + offset);
  }

  const SheetInputs& inputs_;
  // Each finished cell keeps its value for every later reader, including values formed while a
  // cycle was open.
  std::map<Key, CellValue> cache_;
  // Cells whose formulas are being evaluated now; reading one means the evaluation came back
  // around a cycle.
  std::set<Key> in_progress_;
};

using testing::SheetGenerator;

// Equal sizes plus every expected cell being found means both sides hold the same set of cells.
// Values are compared with CellValue's ==. find() takes the column first, the reverse of the key.
void expect_same_values(const SheetInputs& inputs, unsigned seed) {
  const SheetValues fast = evaluate_sheet(inputs);
  Reference reference(inputs);
  const auto expected = reference.evaluate_all();
  ASSERT_EQ(fast.size(), expected.size());
  for (const auto& [key, value] : expected) {
    const CellValue* got = fast.find(key.second, key.first);
    ASSERT_TRUE(got);
    const std::string& raw = inputs.find(CellCoord{key.second, key.first})->second;
    ASSERT_EQ(*got, value) << "seed " << seed << " at "
                           << format_cell_address(key.second, key.first) << " " << raw << ": "
                           << value_to_text(*got) << " vs " << value_to_text(value);
  }
}

// ASSERT_* inside the helper only returns from it, so HasFatalFailure() stops the loop at the
// first failing seed.
TEST(RecalcDifferential, RandomSheetsMatchThePlainEvaluation) {
  for (unsigned seed = 1; seed <= 150; ++seed) {
    SheetGenerator generator(seed, 6, 36);
    expect_same_values(generator.sheet(), seed);
    if (HasFatalFailure()) return;
  }
}

// The generator gets 1000 plus the loop counter, but failures report only the counter.
TEST(RecalcDifferential, DeepChainsAndCyclesMatchThePlainEvaluation) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SheetGenerator generator(1000 + seed, 5, 20);
    expect_same_values(generator.deep_chain(250), seed);
    if (HasFatalFailure()) return;
  }
}

// Aggregates over ranges large enough to be summarised once per recalculation (each written
// in a random cell of the first `rows` rows of columns A to P), alone and inside expressions,
// with every kind of criterion; conditional sums read from another range of any shape (wider,
// starting lower, ending past the data, or too small to summarise), and criteria repeated so
// that formulas share remembered totals.
void add_large_range_formulas(SheetGenerator& g, SheetInputs& inputs, std::uint32_t col0,
                              std::uint32_t rows, int count = 10) {
  static const char* const kRanges[] = {"$A$1:$P$4096", "$B$1:$B$65536", "$A$1:$A$70000",
                                        "$G$1:$G$65536"};
  static const char* const kSumRanges[] = {"$C$1:$C$65536", "$A$1:$P$4096",    "$H$3:$H$70002",
                                           "$C$1:$D$40000", "$B$1:$B$1048576", "$E$1:$E$30"};
  static const char* const kAggregates[] = {"SUM",   "AVERAGE", "MIN",     "MAX",
                                            "COUNT", "COUNTA",  "PRODUCT", "COUNTBLANK"};
  // The criteria mix texts with comparison prefixes, a text ending in '*', an empty text, an error
  // written as text, bare numbers and a reference to A3, which reads whatever that cell holds.
  static const char* const kCriteria[] = {
      "\"<>\"",      "\">1\"", "2",      "\"apple\"", "\"\"",    "\"=\"",   "A3",     "\"<x\"",
      "\"#CYCLE!\"", "\"2\"",  "\"a*\"", "\"TRUE\"",  "\"12 \"", "\"<>2\"", "\"=0\"", "0"};
  for (int i = 0; i < count; ++i) {
    const std::string range = kRanges[g.pick(std::size(kRanges))];
    const std::string sums = kSumRanges[g.pick(std::size(kSumRanges))];
    const std::string criterion = kCriteria[g.pick(std::size(kCriteria))];
    std::string formula;
    // pick(8) yields 0 to 7, so cases 6 and 7 both fall to a plain aggregate, a quarter of the
    // formulas.
    switch (g.pick(8)) {
      case 0:
        formula = "COUNTIF(" + range + "," + criterion + ")";
        break;
      case 1:
        // Half the SUMIFs name the range again as its own sum range, reading the same cells as the
        // two-argument form.
        formula = "SUMIF(" + range + "," + criterion + (g.pick(2) ? ")" : "," + range + ")");
        break;
      case 2:
        formula = "AVERAGEIF(" + range + "," + criterion + ")";
        break;
      case 3:
        formula = std::string(g.pick(2) ? "SUMIF(" : "AVERAGEIF(") + range + "," + criterion + "," +
                  sums + ")";
        break;
      case 4:
        formula = std::string(g.pick(2) ? "SUMIFS(" : "AVERAGEIFS(") + sums + "," + range + "," +
                  criterion + ")";
        break;
      case 5:
        formula = "COUNTIFS(" + range + "," + criterion + ")";
        break;
      default:
        formula = std::string(kAggregates[g.pick(std::size(kAggregates))]) + "(" + range + ")";
        break;
    }
    // One formula in four turns an error into -1 + 1 = 0 and shifts other results up by 1.
    if (g.pick(4) == 0) formula = "IFERROR(" + formula + ",-1)+1";
    // The column stays within col0 to P and the row below rows, replacing any input there. Those
    // cells lie inside ranges such as $A$1:$P$4096, so a formula can read itself.
    inputs[{col0 + g.pick(16 - col0), g.pick(rows)}] = "=" + formula;
  }
}

TEST(RecalcDifferential, SharedLargeRangeSummariesMatchThePlainEvaluation) {
  // Random sheets read by large ranges from beside them.
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SheetGenerator generator(2000 + seed, 6, 36);
    SheetInputs inputs = generator.sheet();
    SheetInputs shifted;
    // Formulas move 16 columns right with their text unchanged, so they still read the addresses
    // they name, which now fall in A1:P36 and may hold fresh inputs.
    for (auto& [cell, raw] : inputs) shifted[{cell.col + 16, cell.row}] = std::move(raw);
    for (std::uint32_t r = 0; r < 36; ++r) {
      for (std::uint32_t c = 0; c < 16; ++c) {
        if (generator.pick(3) != 0) shifted[{c, r}] = generator.input();
      }
    }
    add_large_range_formulas(generator, shifted, 0, 36);
    expect_same_values(shifted, seed);
    if (HasFatalFailure()) return;
  }
  // Formulas inside the ranges they read, so that cells under evaluation (read as cycles) meet
  // the summaries, with chains through them deeper than cells nest natively.
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SheetGenerator generator(3000 + seed, 6, 36);
    SheetInputs inputs;
    // Of the cells in 300 rows of A to P, four in ten stay absent, four get an input, and two add
    // 1 to a random cell of A1:P300, building chains and cycles through the summarised ranges.
    for (std::uint32_t r = 0; r < 300; ++r) {
      for (std::uint32_t c = 0; c < 16; ++c) {
        const std::uint32_t kind = generator.pick(10);
        if (kind < 4) continue;
        inputs[{c, r}] =
            kind < 8 ? generator.input()
                     : "=" + format_cell_address(generator.pick(16), generator.pick(300)) + "+1";
      }
    }
    add_large_range_formulas(generator, inputs, 0, 300);
    expect_same_values(inputs, seed);
    if (HasFatalFailure()) return;
  }
  // Rows that each total one column where another matches the row's own value or a constant,
  // as in a report, over values of every type; a few totals lie inside the range they sum, so
  // that they meet themselves as cycles.
  for (unsigned seed = 1; seed <= 4; ++seed) {
    SheetGenerator generator(4000 + seed, 6, 36);
    // '#' becomes the row's own 1-based number, so A# is column A of the formula's row; '@'
    // becomes a constant criterion. The ranges run far past the 80 filled rows.
    static const char* const kForms[] = {"SUMIF($A$1:$A$70000,A#,$B$1:$B$70000)",
                                         "AVERAGEIF($A$1:$A$70000,A#,$B$2:$B$70001)",
                                         "SUMIFS($B$1:$B$70000,$A$1:$A$70000,A#)",
                                         "AVERAGEIFS($B$1:$B$70000,$A$1:$A$70000,A#)",
                                         "COUNTIFS($A$1:$A$70000,A#)",
                                         "COUNTIF($A$1:$A$70000,A#)",
                                         "SUMIF($A$1:$A$70000,\">\"&A#,$B$1:$C$70000)",
                                         "SUMIF($A$1:$A$70000,@,$B$1:$B$80000)",
                                         "AVERAGEIF($A$1:$B$40000,@,$C$1:$C$65536)",
                                         "SUMIFS($C$5:$C$70004,$A$1:$A$70000,@)",
                                         "AVERAGEIF($C$1:$C$70000,@,$A$1:$A$30)",
                                         "COUNTIF($A$1:$A$70000,\"<=\"&A#)",
                                         "SUMIF($A$1:$A$70000,\"<\"&A#,$E$1:$E$70000)",
                                         "AVERAGEIF($E$1:$E$70000,\"<>\"&E#)",
                                         "SUMIFS($E$1:$E$70000,$A$1:$A$70000,\">=\"&E#)"};
    static const char* const kCriteria[] = {"\"<>\"",  "\">1\"",  "2",      "\"apple\"", "\"\"",
                                            "\"=\"",   "\"2\"",   "\"a*\"", "\"TRUE\"",  "TRUE",
                                            "\"12 \"", "\"<>2\"", "0",      "\"#N/A\"",  "A1"};
    SheetInputs inputs;
    for (std::uint32_t r = 0; r < 80; ++r) {
      for (std::uint32_t c = 0; c < 3; ++c) {
        if (generator.pick(5) == 0) continue;
        std::string value = generator.input();
        // Generated formulas in A to C become a division by zero or a formula giving the text "3",
        // so these columns hold formula errors and texts but no references.
        if (value.starts_with('=')) value = generator.pick(2) ? "=1/0" : "=\"3\"";
        inputs[{c, r}] = value;
      }
      // Whole numbers only, which conditional sums may add in any order.
      static const char* const kWhole[] = {"0", "-0", "7", "-12", "40", "3", "1", "2"};
      if (generator.pick(6) != 0) inputs[{4, r}] = kWhole[generator.pick(std::size(kWhole))];
      std::string form = kForms[generator.pick(std::size(kForms))];
      if (const auto at = form.find('#'); at != std::string::npos) {
        form.replace(at, 1, std::to_string(r + 1));
      } else {
        form.replace(form.find('@'), 1, kCriteria[generator.pick(std::size(kCriteria))]);
      }
      // One row in ten writes its total into column B instead of D, overwriting that row's input.
      inputs[{generator.pick(10) == 0 ? 1u : 3u, r}] = "=" + form;
    }
    expect_same_values(inputs, seed);
    if (HasFatalFailure()) return;
  }
}

// Columns of formulas that differ only in their numbers share one tree, each cell reading its
// own numbers: numbers of every written form, numbers that pick lookup columns and modes, that
// divide by zero, and numbers that do not read (which fail alone, not the whole shape).
TEST(RecalcDifferential, FormulasDifferingInNumbersMatchThePlainEvaluation) {
  // The numbers include leading zeros, signed and unsigned exponents, a leading point, and a
  // 17-digit odd integer that a double cannot hold exactly.
  static const char* const kNumbers[] = {"0",   "1",    "2",    "3",     "0.1", "1e3",
                                         "2.5", "1e16", ".5",   "3E-2",  "007", "12345678901234567",
                                         "40",  "1.5",  "1e+2", "4.25e1"};
  // {0} to {2} are such numbers, {3} a row from 1 to 40, and {4} a column from 1 to 4; 4 is past
  // the three-column table and gives #REF. {5} is a mode of 0 or 1, and {6} an INDEX row from 0 to
  // 41, so both ends fall outside. "{0}.5" turns 3 into 3.5 but 2.5 into 2.5.5, which is not a
  // number.
  static const char* const kTemplates[] = {
      "={0}/{1}+{2}",
      "=IF(A{3}>{0},{1},{2}*2)",
      "=VLOOKUP({0},$A$1:$C$40,{4},{5})",
      "=INDEX($A$1:$C$40,{6},{4})",
      "=SUM(A{3}:C{3},{0})-{1}",
      "=COUNTIF($A$1:$A$40,\">\"&{0})+{1}%",
      "={0}.5*{1}",
      "=MATCH({0},$A$1:$A$40,{5})",
      // Whole numbers only, summed side by side where the sum is exact in any order.
      "=SUMIFS($AE$1:$AE$200,$AE$1:$AE$200,\">\"&{0},$AF$1:$AF$200,\"<\"&{3})",
      "=AVERAGEIF($AF$1:$AF$200,\"<>\"&{4},$AE$1:$AE$200)+SUMIF($AF$1:$AF$200,\"<=\"&{3})",
  };
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SheetGenerator generator(4000 + seed, 3, 40);
    SheetInputs inputs = generator.sheet();
    // Columns AE and AF feed the last two templates. AE mixes -0, a text and absent cells, and AF
    // holds integers from -10 to 49. Template t fills column K plus t.
    for (std::uint32_t r = 0; r < 200; ++r) {
      static const char* const kWhole[] = {"0", "-0", "7", "-12", "40", "", "x", "3", "1e3"};
      const std::string whole = kWhole[generator.pick(std::size(kWhole))];
      if (!whole.empty()) inputs[{30, r}] = whole;
      inputs[{31, r}] = std::to_string(static_cast<int>(generator.pick(60)) - 10);
      const auto number = [&] {
        return std::string(kNumbers[generator.pick(std::size(kNumbers))]);
      };
      for (std::uint32_t t = 0; t < std::size(kTemplates); ++t) {
        const std::string parts[] = {number(),
                                     number(),
                                     number(),
                                     std::to_string(1 + generator.pick(40)),
                                     std::to_string(1 + generator.pick(4)),
                                     std::to_string(generator.pick(2)),
                                     std::to_string(generator.pick(42))};
        std::string formula = kTemplates[t];
        // Each placeholder is exactly three characters, '{', a digit and '}'. Scanning resumes
        // after the inserted part, so it is never rescanned.
        for (std::size_t at = formula.find('{'); at != std::string::npos;
             at = formula.find('{', at)) {
          const std::string& part = parts[formula[at + 1] - '0'];
          formula.replace(at, 3, part);
          at += part.size();
        }
        inputs[{10 + t, r}] = formula;
      }
    }
    expect_same_values(inputs, seed);
    if (HasFatalFailure()) return;
  }
}

// Exact lookups answered from the index of a line, against a line where cells of different
// kinds read as the same number or the same text: numbers whose texts agree but whose bits do
// not, -0 and 0, booleans, texts that read as numbers, texts of numbers, errors and repeats.
TEST(RecalcDifferential, ExactLookupsIntoMixedLinesMatchThePlainEvaluation) {
  static const char* const kLine[] = {
      "=0.1+0.2", "0.3", "-0",       "TRUE", " 3",     "1E+20", "=1E+20", "=1/0",  "apple",
      "3",        "0",   "FALSE",    "1",    "=\"1\"", "x",     "=2>1",   "Apple", "0.30",
      "=-0",      "12 ", "=A4&\"\"", "1e20", "=3",     "#N/A",  "=NA()",  "",      "7"};
  static const char* const kKeys[] = {
      "0.3",      "0.1+0.2",   "\"0.3\"",   "0",     "-0",          "\"-0\"",    "TRUE",
      "\"TRUE\"", "\"true\"",  "1",         "\"1\"", "3",           "\" 3\"",    "\"3\"",
      "1E+20",    "\"1E+20\"", "\"1e+20\"", "1/0",   "\"#DIV/0!\"", "\"APPLE\"", "\"x\"",
      "\"12\"",   "12",        "FALSE",     "\"\"",  "7",           "\"1e20\"",  "NA()"};
  for (unsigned seed = 1; seed <= 4; ++seed) {
    std::mt19937 random(seed);
    SheetInputs inputs;
    for (std::uint32_t r = 0; r < std::size(kLine); ++r) {
      // The empty entry leaves an absent cell in the line. Column B labels each row, so VLOOKUP's
      // result names the row it matched.
      if (*kLine[r] != '\0') inputs[{0, r}] = kLine[r];
      inputs[{1, r}] = "row " + std::to_string(r + 1);
      inputs[{6, r}] = kLine[(r + seed) % std::size(kLine)];  // the same cells, reordered
    }
    for (std::uint32_t r = 0; r < 120; ++r) {
      // Keys come from a plain mt19937 seeded with the loop counter, not from SheetGenerator.
      const std::string key = kKeys[random() % std::size(kKeys)];
      const std::string rows = std::to_string(std::size(kLine));
      // Keys are pasted in as formula text: quoted ones are texts, and bare ones are numbers,
      // booleans or expressions such as 0.1+0.2 and 1/0. Each key is looked up by MATCH in A, by
      // VLOOKUP in A:B with FALSE as mode, and by MATCH in the reordered column G.
      inputs[{3, r}] = "=MATCH(" + key + ",$A$1:$A$" + rows + ",0)";
      inputs[{4, r}] = "=VLOOKUP(" + key + ",$A$1:$B$" + rows + ",2,FALSE)";
      inputs[{5, r}] = "=MATCH(" + key + ",$G$1:$G$" + rows + ",0)";
    }
    expect_same_values(inputs, seed);
    if (HasFatalFailure()) return;
  }
}

// Formulas are matched against the shape met last in their column: columns where neighbours
// differ only in "$", spacing, the case of a function name, a number, or the digits inside a
// string literal, in random order, so each variant follows each other one.
TEST(RecalcDifferential, NeighbouringNearlyEqualFormulasMatchThePlainEvaluation) {
  // {p} becomes the 0-based row index, which names the sheet row above the formula; {r} names the
  // formula's own row. Variants that read column B can reach other formula cells, or the cell
  // itself.
  static const char* const kVariants[] = {
      "=A{p}+1",      "=$A{p}+1",    "=A${p}+1",      "=$A${p}+1",    "=A{p} + 1",
      "=A{p}+ 1",     "=A{r}+1",     "=B{p}+1",       "=A{p}+1.5",    "=A{p}+15",
      "=A{p}+1e1",    "=A{p}+\"1\"", "=SUM(A{p},1)",  "=sum(A{p},1)", "=Sum (A{p},1)",
      "=SUM(A{p};1)", "=A{p}&\"1\"", "=A{p}&\"{p}\"", "=\"A{p}\"&1",  "=\"A{r}\"&1",
      "=A{p}1",       "=A{p}+A1",    "=A{p}+$A$1",    "=AA{p}+1",     "=A{p}+TRUE",
      "=A{p}+true",   "=A{p}+B{r}",  "=a{p}+1",
  };
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SheetGenerator generator(5000 + seed, 1, 1);
    SheetInputs inputs;
    for (std::uint32_t r = 0; r < 300; ++r) {
      // Column A holds integers from -20 to 29. Row 0 gets only its number, since {p} there would
      // name row 0.
      inputs[{0, r}] = std::to_string(static_cast<int>(generator.pick(50)) - 20);
      if (r == 0) continue;
      for (std::uint32_t col = 1; col <= 3; ++col) {
        // Runs of one variant, so a shape is usually met again right below itself.
        const std::size_t pick =
            generator.pick(3) == 0 ? generator.pick(std::size(kVariants)) : (r / 5 + col) % 8;
        std::string formula = kVariants[pick];
        for (std::size_t at = formula.find('{'); at != std::string::npos;
             at = formula.find('{', at)) {
          const std::string row = std::to_string(formula[at + 1] == 'p' ? r : r + 1);
          formula.replace(at, 3, row);
          at += row.size();
        }
        inputs[{col, r}] = formula;
      }
    }
    expect_same_values(inputs, seed);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace quillo
