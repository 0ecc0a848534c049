#include "formula/dependency_index.h"

#include <algorithm>
#include <utility>

#include "formula/references.h"
#include "formula/tokenizer.h"
#include "model/cell_key.h"

namespace quillo {

namespace {

bool same_range(const CellRange& a, const CellRange& b) {
  return a.c0 == b.c0 && a.r0 == b.r0 && a.c1 == b.c1 && a.r1 == b.r1;
}

bool is_single(const CellRange& range) {
  return range.c0 == range.c1 && range.r0 == range.r1;
}

// A call of NOW or TODAY outside string literals.
bool reads_clock(std::string_view raw) {
  std::size_t pos = 0;
  while (pos < raw.size()) {
    const char c = raw[pos];
    if (c == '"') {
      const std::size_t close = scan_to_closing_quote(raw, pos + 1);
      pos = close == raw.size() ? close : close + 1;
      continue;
    }
    if (!is_reference_char(c)) {
      ++pos;
      continue;
    }
    const std::size_t end = scan_identifier_chars(raw, pos);
    std::string word(raw.substr(pos, end - pos));
    for (char& ch : word) {
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    pos = end;
    if (word != "NOW" && word != "TODAY") continue;
    const std::size_t after = skip_whitespace(raw, end);
    if (after < raw.size() && raw[after] == '(') return true;
  }
  return false;
}

template <class T>
void erase_one(std::vector<T>& list, const auto& matches) {
  const auto found = std::find_if(list.begin(), list.end(), matches);
  if (found == list.end()) return;
  *found = std::move(list.back());
  list.pop_back();
}

}  // namespace

FormulaPrecedents formula_precedents(std::string_view raw) {
  FormulaPrecedents out;
  for (const FormulaReference& reference : find_formula_references(raw)) {
    const CellRange range{reference.c0, reference.r0, reference.c1, reference.r1};
    const bool known = std::any_of(out.ranges.begin(), out.ranges.end(),
                                   [&](const CellRange& r) { return same_range(r, range); });
    if (!known) out.ranges.push_back(range);
  }
  out.is_volatile = reads_clock(raw);
  return out;
}

void DependencyIndex::add(CellCoord formula, FormulaPrecedents precedents) {
  remove(formula);
  for (const CellRange& range : precedents.ranges) {
    if (is_single(range)) {
      cell_readers_[CellCoord{range.c0, range.r0}].push_back(formula);
    } else if (filed(range)) {
      for (std::uint64_t col = range.c0; col <= range.c1; ++col) {
        for (std::uint32_t block = range.r0 / kBlockRows; block <= range.r1 / kBlockRows; ++block) {
          block_readers_[column_major_key(static_cast<std::uint32_t>(col), block)].push_back(
              {range, formula});
        }
      }
    } else {
      wide_readers_.push_back({range, formula});
    }
  }
  if (precedents.is_volatile) volatile_.insert(formula);
  if (!precedents.ranges.empty()) precedents_.emplace(formula, std::move(precedents.ranges));
}

void DependencyIndex::remove(CellCoord cell) {
  volatile_.erase(cell);
  const auto found = precedents_.find(cell);
  if (found == precedents_.end()) return;
  for (const CellRange& range : found->second) {
    const auto is_this = [&](const RangeReader& r) {
      return r.formula == cell && same_range(r.range, range);
    };
    if (is_single(range)) {
      const auto readers = cell_readers_.find(CellCoord{range.c0, range.r0});
      erase_one(readers->second, [&](CellCoord c) { return c == cell; });
      if (readers->second.empty()) cell_readers_.erase(readers);
    } else if (filed(range)) {
      for (std::uint64_t col = range.c0; col <= range.c1; ++col) {
        for (std::uint32_t block = range.r0 / kBlockRows; block <= range.r1 / kBlockRows; ++block) {
          const auto readers =
              block_readers_.find(column_major_key(static_cast<std::uint32_t>(col), block));
          erase_one(readers->second, is_this);
          if (readers->second.empty()) block_readers_.erase(readers);
        }
      }
    } else {
      erase_one(wide_readers_, is_this);
    }
  }
  precedents_.erase(found);
}

}  // namespace quillo
