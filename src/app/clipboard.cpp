// Copy, cut and paste between the grid and the plain-text clipboard.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "actions/action_constructors.h"
#include "actions/action_validation.h"
#include "app/app.h"
#include "app/cell_write_entry.h"
#include "app/paste_plan.h"
#include "app/refusal.h"
#include "doc/doc_cells.h"
#include "doc/doc_sheets.h"
#include "model/cell_address.h"
#include "model/cell_input.h"
#include "model/display_text.h"
#include "runtime/ui/clipboard.h"

namespace quillo {
namespace {

namespace clip = zarn::ui::text_selection;

// A cell text must not break the clipboard's tab and line layout.
std::string one_line_cell_text(std::string text) {
  std::ranges::replace_if(
      text, [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
  return text;
}

}  // namespace

void QuilloApp::copy_or_cut_selection(bool cut) {
  const CellBounds b = grid.selection().selection_bounds();
  const std::uint64_t width = std::uint64_t{b.last_col} - b.first_col + 1;
  const std::uint64_t height = std::uint64_t{b.last_row} - b.first_row + 1;
  const std::string_view label = cut ? "Cut" : "Copied";
  redraw_requested_ = true;
  // A block larger than one paste can write is never listed cell by cell.
  if (width * height > kMaxCellsPerAction) {
    status_.show(refusal_status(cut ? "Cut" : "Copy", RefusalReason::TooManyCells));
    return;
  }
  RememberedCopy copy;
  copy.origin_col = b.first_col;
  copy.origin_row = b.first_row;
  copy.cut = cut;
  copy.block.reserve(static_cast<std::size_t>(height));
  for (std::uint64_t r = b.first_row; r <= b.last_row; ++r) {
    const auto row = static_cast<std::uint32_t>(r);
    auto& cells = copy.block.emplace_back();
    cells.reserve(static_cast<std::size_t>(width));
    if (r != b.first_row) copy.text += '\n';
    for (std::uint64_t c = b.first_col; c <= b.last_col; ++c) {
      const auto col = static_cast<std::uint32_t>(c);
      const NumberFormat format = grid.cells().cell_format_bytes(col, row);
      cells.push_back({grid.cells().cell_raw_input(col, row), format});
      if (c != b.first_col) copy.text += '\t';
      const auto value = grid.cells().values().find(CellCoord{col, row});
      if (value != grid.cells().values().end()) {
        copy.text += one_line_cell_text(format_cell_value(value->second, format));
      }
    }
  }
  copy.sheet_id = projection_.projected_sheet_id_at(projection_.active_sheet());
  clip::clipboard_copy(copy.text);
  remembered_copy_ = std::move(copy);
  if (!grid.selection().extra_ranges().empty()) {
    status_.show(
        fmt::format("{} bounding range {}", label, format_cell_address(b.first_col, b.first_row)));
  } else {
    status_.show(fmt::format("{} {}", label, grid.selection().selection_text()));
  }
}

void QuilloApp::paste_clipboard(Document& doc) {
  const CellBounds b = grid.selection().selection_bounds();
  auto checked = clip::clipboard_paste_checked();
  if (!checked) {
    status_.show(refusal_status("Paste", checked.error()));
    return;
  }
  std::optional<std::string> text = std::move(*checked);
  if (!remembered_copy_ && !text) {
    status_.show("Clipboard is empty");
    return;
  }
  if (remembered_copy_ && (!text || *text == remembered_copy_->text)) {
    paste_remembered_copy(doc, b);
  } else {
    paste_plain_text(doc, b, *text);
  }
}

void QuilloApp::paste_remembered_copy(Document& doc, const CellBounds& b) {
  RememberedCopy copy = std::move(*remembered_copy_);
  remembered_copy_.reset();
  const std::size_t sheet = projection_.active_sheet();
  const std::string sheet_id = doc_sheet_identity(doc, sheet).value_or(std::string());
  // A cut clears its source in the sheet it came from, which need not be the active one.
  std::optional<std::size_t> source_index;
  if (pastes_onto_cut_source(copy, sheet_id)) {
    source_index = sheet;
  } else if (copy.cut) {
    source_index = doc_resolve_sheet_identity(doc, copy.sheet_id);
  }
  std::optional<SheetContents> source;
  if (source_index) source = doc_read_sheet(doc, *source_index, active_style_byte());
  auto plan = plan_paste(copy, b, source ? &source->raw_inputs : nullptr, sheet_id);
  if (!plan) status_.show(refusal_status("Paste", plan.error()));
  const bool pasted =
      plan && dispatch_paste(doc, std::move(*plan), sheet_id, source_index, copy.sheet_id);
  // Nothing moved when the paste was refused, so a cut can still be pasted; a copy always can.
  if (!pasted || !copy.cut) remembered_copy_ = std::move(copy);
}

bool QuilloApp::dispatch_paste(Document& doc, PastePlan plan, const std::string& sheet_id,
                               std::optional<std::size_t> source_index,
                               const std::string& source_sheet_id) {
  if (plan.writes.empty()) return false;
  const QuilloAction action =
      new_set_cells_action(projection_.active_sheet(), sheet_id, std::move(plan.writes));
  if (const auto check = validate_quillo_action(action, doc); !check) {
    status_.show(refusal_status("Paste", check.error()));
    return false;
  }
  if (const auto applied = dispatch_cell_writes(doc, action); !applied) {
    refresh_after_change(doc);
    status_.show(refusal_status("Paste", applied.error()));
    return false;
  }
  // The source sheet's own action, once the paste is in; gone sheets have nothing to clear.
  if (source_index && !plan.source_clears.empty()) {
    dispatch_cell_writes(
        doc, new_set_cells_action(*source_index, source_sheet_id, std::move(plan.source_clears)));
  }
  refresh_after_change(doc);
  status_.show(fmt::format("Pasted into {}", grid.selection().selection_text()));
  return true;
}

void QuilloApp::paste_plain_text(Document& doc, const CellBounds& b, std::string text) {
  const Currency currency = active_style_byte();
  std::erase(text, '\r');
  if (text.ends_with('\n')) text.pop_back();
  if (text.empty()) {
    status_.show("Clipboard is empty");
    return;
  }
  // Counted before anything is split: the clipboard may hold megabytes.
  const std::uint64_t cells = 1 + static_cast<std::uint64_t>(std::ranges::count_if(
                                      text, [](char c) { return c == '\t' || c == '\n'; }));
  if (cells > kMaxCellsPerAction) {
    status_.show(refusal_status("Paste", RefusalReason::TooManyCells));
    return;
  }
  std::vector<CellInputEntry> writes;
  writes.reserve(static_cast<std::size_t>(cells));
  std::uint64_t line_count = 0, last_line_cells = 0;
  std::string_view rest = text;
  while (true) {
    const std::size_t line_end = rest.find('\n');
    std::string_view line = rest.substr(0, line_end);
    std::uint64_t j = 0;
    while (true) {
      const std::size_t cell_end = line.find('\t');
      const std::string_view cell = line.substr(0, cell_end);
      const std::uint32_t col = saturating_add(b.first_col, j);
      const std::uint32_t row = saturating_add(b.first_row, line_count);
      if (cell.empty()) {
        writes.push_back({col, row, std::string(), NumberFormat{}});
      } else {
        CellInput parsed = parse_cell_input(cell, currency);
        writes.push_back({col, row, std::move(parsed.raw), parsed.format});
      }
      ++j;
      if (cell_end == std::string_view::npos) break;
      line.remove_prefix(cell_end + 1);
    }
    ++line_count;
    last_line_cells = j;
    if (line_end == std::string_view::npos) break;
    rest.remove_prefix(line_end + 1);
  }
  const std::string sheet_id =
      doc_sheet_identity(doc, projection_.active_sheet()).value_or(std::string());
  const QuilloAction action =
      new_set_cells_action(projection_.active_sheet(), sheet_id, std::move(writes));
  if (const auto check = validate_quillo_action(action, doc); !check) {
    status_.show(refusal_status("Paste", check.error()));
    return;
  }
  dispatch_cell_writes(doc, action);
  grid.select_cell_range(b.first_col, b.first_row, saturating_add(b.first_col, last_line_cells - 1),
                         saturating_add(b.first_row, line_count - 1));
  refresh_after_change(doc);
  status_.show(fmt::format("Pasted into {}", grid.selection().selection_text()));
}

}  // namespace quillo
