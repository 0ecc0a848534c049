#include "interchange/export/sheet_snapshot.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "formula/format_inference.h"
#include "interchange/records/export_format.h"
#include "model/cell_value.h"
#include "model/number_text.h"

namespace quillo {

namespace {

bool is_formula(const std::string& input) {
  return !input.empty() && input.front() == '=';
}

}  // namespace

ExportSnapshot snapshot_sheet_for_export(std::string name, const SheetCellMap<std::string>& inputs,
                                         const SheetCellMap<NumberFormat>& formats,
                                         const SheetValues& values) {
  // Only stored inputs are visited, in row-major order, whatever the size of the used area.
  std::vector<std::pair<CellCoord, const std::string*>> cells;
  cells.reserve(inputs.size());
  std::uint32_t max_col = 0;
  std::uint32_t max_row = 0;
  for (const auto& [cell, input] : inputs) {
    cells.emplace_back(cell, &input);
    max_col = std::max(max_col, cell.col);
    max_row = std::max(max_row, cell.row);
  }
  std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
    return a.first.row != b.first.row ? a.first.row < b.first.row : a.first.col < b.first.col;
  });

  // Inputs are at most 4294967295 in either direction, so max + 1 can overflow only beyond
  // the grid; such keys never come from the document reader, but saturate rather than wrap.
  const auto count = [](std::uint32_t max) { return max == UINT32_MAX ? max : max + 1; };
  ExportSnapshot snapshot(std::move(name), count(max_row), count(max_col));
  const CellValue empty;
  for (const auto& [cell, input] : cells) {
    GridCell out;
    if (const auto format = formats.find(cell); format != formats.end()) {
      const auto bytes = export_format_bytes(format->second);
      out.kind = bytes.kind;
      out.parameter = bytes.parameter;
    }
    const CellValue* found = values.find(cell.col, cell.row);
    const CellValue& value = found != nullptr ? *found : empty;
    if (value.is_number()) {
      // Files get the number itself, not its ten-decimal display; the writers show it as their
      // format says. Infinities and NaN keep the texts they show.
      const double x = value.as_number();
      out.text = std::isfinite(x) ? exact_number_text(x) : general_number_text(x);
    } else if (is_formula(*input) || value.is_text()) {
      // A text is written as the text it is, without the apostrophe that may keep it one.
      out.text = value_to_text(value);
    } else {
      out.text = *input;
    }
    out.text_value = value.is_text();
    if (is_formula(*input)) out.formula = *input;
    snapshot.place(cell.row, cell.col, std::move(out));
  }
  return snapshot;
}

ExportSnapshot recompute_sheet_values(const SheetContents& sheet) {
  const SheetValues values = evaluate_sheet(sheet.raw_inputs);
  // Inference reads the stored formats only, never those inferred for other formula cells.
  FormatMap formats = sheet.formats;
  const FormatLookup stored(sheet.formats);
  for (const auto& [cell, input] : sheet.raw_inputs) {
    if (!is_formula(input) || sheet.formats.contains(cell)) continue;
    if (const auto inferred =
            infer_formula_result_format(std::string_view(input).substr(1), stored)) {
      formats.emplace(cell, *inferred);
    }
  }
  return snapshot_sheet_for_export(sheet.name, sheet.raw_inputs, formats, values);
}

std::vector<ExportSnapshot> recalculate_each_sheet(const std::vector<SheetContents>& sheets) {
  std::vector<ExportSnapshot> snapshots;
  snapshots.reserve(sheets.size());
  for (const auto& sheet : sheets) snapshots.push_back(recompute_sheet_values(sheet));
  return snapshots;
}

}  // namespace quillo
