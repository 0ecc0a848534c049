#pragma once
// The state of one recalculation: the sheet's stored cells, their values so far and the cells
// under evaluation. One context belongs to one thread for one recalculation.

#include <array>
#include <cstdint>
#include <cstring>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formula/cell_index.h"
#include "formula/expr.h"
#include "formula/input_index.h"
#include "formula/range_caches.h"
#include "model/cell_value.h"

namespace quillo {

// Shape keys are short and hashed once per formula cell: eight bytes at a time.
struct ShapeKeyHash {
  std::size_t operator()(std::string_view key) const noexcept {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ key.size();
    std::size_t i = 0;
    for (; i + 8 <= key.size(); i += 8) {
      std::uint64_t word;
      std::memcpy(&word, key.data() + i, 8);
      h = (h ^ word) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 32;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, key.data() + i, key.size() - i);
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

enum class CellState : std::uint8_t { Pending, InProgress, Done };

class EvalContext {
 public:
  // `inputs` holds the raw input of every slot of `index`; both outlive the context.
  EvalContext(const CellIndex& index, const SlotTexts& inputs)
      : index_(index), inputs_(inputs), values_(index.size()), states_(index.size()) {}
  // Continues from the values of an earlier recalculation: every slot starts Done.
  EvalContext(const CellIndex& index, const SlotTexts& inputs, std::vector<CellValue> values)
      : index_(index),
        inputs_(inputs),
        values_(std::move(values)),
        states_(index.size(), CellState::Done) {}

  const CellIndex& index() const { return index_; }
  std::string_view input(std::size_t slot) const { return inputs_[slot]; }
  bool is_formula(std::size_t slot) const {
    const std::string_view text = inputs_[slot];
    return !text.empty() && text.front() == '=';
  }
  CellValue& value(std::size_t slot) { return values_[slot]; }
  CellState& state(std::size_t slot) { return states_[slot]; }

  // Levels of formula cells, operators and calls on the native stack now.
  std::uint32_t depth = 0;
  // The depth at which the formula under evaluation began.
  std::uint32_t formula_base = 0;
  // The cell whose formula is under evaluation: relative references resolve against it.
  CellCoord origin{};
  // Slots of the formula cells being evaluated natively, outermost first.
  std::vector<std::uint32_t> native_chain;

  // Trees by formula shape, each parsed once per recalculation (map nodes never move).
  std::unordered_map<std::string, std::expected<ExprPtr, FormulaError>, ShapeKeyHash> trees;
  std::string shape_key;  // scratch
  // The numbers of the formulas under evaluation, innermost last: a formula with a shared tree
  // reads its own `constant_count` numbers from `constants_base` on; none with a tree of its own.
  std::vector<double> constant_stack;
  std::size_t constants_base = 0;
  std::uint32_t constant_count = 0;
  // A tree looked up ahead of the formula's evaluation, for `slot` alone. Its numbers stay on
  // top of constant_stack, at [base, end), where its evaluation takes them without a copy; it
  // is dropped once anything else is pushed or popped there.
  struct PreparedTree {
    std::size_t slot = SIZE_MAX;
    const std::expected<ExprPtr, FormulaError>* tree = nullptr;
    std::size_t base = 0;
    std::size_t end = 0;
  };
  PreparedTree prepared;
  // The shape met last in each column (by the column's low bits) and its tree: a column of one
  // shape skips the hash lookup, also when rows interleave several shapes.
  using TreeEntry = std::pair<const std::string, std::expected<ExprPtr, FormulaError>>;
  static constexpr std::size_t kRecentTrees = 64;
  std::array<const TreeEntry*, kRecentTrees> recent_trees{};
  // Running sums and lookup indexes over ranges whose cells are final.
  RangeCaches ranges;
  // Bytes of text held by the formula results finished so far.
  std::size_t result_text_bytes = 0;

  std::vector<CellValue> take_values() { return std::move(values_); }

 private:
  const CellIndex& index_;
  const SlotTexts& inputs_;
  std::vector<CellValue> values_;
  std::vector<CellState> states_;
};

}  // namespace quillo
