#include "app/sheet_derivation.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "doc/doc_cells.h"
#include "formula/format_inference.h"
#include "model/display_text.h"

namespace quillo {

FormatMap formats_with_inferred(const SheetContents& contents) {
  FormatMap formats = contents.formats;
  const FormatLookup stored(contents.formats);
  for (const auto& [cell, raw] : contents.raw_inputs) {
    if (raw.empty() || raw.front() != '=') continue;
    if (contents.formats.contains(cell)) continue;
    if (auto inferred = infer_formula_result_format(std::string_view(raw).substr(1), stored)) {
      formats.emplace(cell, *inferred);
    }
  }
  return formats;
}

SheetDerivation derive_sheet(SheetContents contents) {
  SheetDerivation sheet;
  sheet.values = evaluate_sheet(contents.raw_inputs);
  sheet.formats = formats_with_inferred(contents);
  sheet.contents = std::move(contents);
  return sheet;
}

SheetDerivation derive_sheet(const zarn::crdt::Document& doc, std::size_t index,
                             Currency currency) {
  return derive_sheet(doc_read_sheet(doc, index, currency));
}

ProjectedSheet project_sheet(std::string identity, const SheetDerivation& sheet) {
  ProjectedSheet out{std::move(identity), sheet.contents.name, {}};
  out.cells.reserve(sheet.contents.raw_inputs.size());
  for (const auto& [cell, raw] : sheet.contents.raw_inputs) {
    std::string shown;
    if (const CellValue* value = sheet.values.find(cell.col, cell.row)) {
      const auto format = sheet.formats.find(cell);
      shown = format_cell_value(*value,
                                format == sheet.formats.end() ? NumberFormat{} : format->second);
    }
    out.cells.push_back({raw, std::move(shown), cell.col, cell.row});
  }
  std::stable_sort(out.cells.begin(), out.cells.end(),
                   [](const ProjectedCell& a, const ProjectedCell& b) {
                     return a.row != b.row ? a.row < b.row : a.col < b.col;
                   });
  return out;
}

CellMap<CellValue> value_map(const SheetValues& values) {
  CellMap<CellValue> out;
  out.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) out.emplace(values.key_at(i), values.value_at(i));
  return out;
}

}  // namespace quillo
