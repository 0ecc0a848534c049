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
#include "app/refusal.h"
#include "doc/doc_cells.h"
#include "doc/doc_sheets.h"
#include "formula/references.h"
#include "model/cell_address.h"
#include "model/cell_input.h"
#include "model/display_text.h"
#include "runtime/ui/clipboard.h"

namespace quillo {
namespace {

namespace clip = zarn::ui::text_selection;

std::uint32_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(a + b, std::numeric_limits<std::uint32_t>::max()));
}

std::optional<NumberFormat> written_format(const NumberFormat& format) {
  if (format.kind == FormatKind::General) return std::nullopt;
  return format;
}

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
  const std::uint64_t rows = copy.block.size();
  const std::uint64_t cols = rows == 0 ? 0 : copy.block.front().size();
  if (rows == 0 || cols == 0) {
    remembered_copy_ = std::move(copy);
    return;
  }
  std::uint64_t tiles_across = 1, tiles_down = 1;
  if (!copy.cut) {
    const std::uint64_t width = std::uint64_t{b.last_col} - b.first_col + 1;
    const std::uint64_t height = std::uint64_t{b.last_row} - b.first_row + 1;
    if (width > cols && width % cols == 0) tiles_across = width / cols;
    if (height > rows && height % rows == 0) tiles_down = height / rows;
  }
  std::uint64_t block_cells = 0;
  for (const auto& row : copy.block) block_cells += row.size();
  const std::string sheet_id =
      doc_sheet_identity(doc, projection_.active_sheet()).value_or(std::string());
  // A cut clears its source in the sheet it came from, which need not be the active one.
  const bool cut_here = copy.cut && copy.sheet_id == sheet_id;
  const std::uint64_t total =
      tiles_across * tiles_down * block_cells + (cut_here ? block_cells : 0);
  if (total > kMaxCellsPerAction) {
    status_.show(refusal_status("Paste", RefusalReason::TooManyCells));
    remembered_copy_ = std::move(copy);
    return;
  }

  std::vector<CellInputEntry> pasted;
  pasted.reserve(static_cast<std::size_t>(total));
  for (std::uint64_t ty = 0; ty < tiles_down; ++ty) {
    for (std::uint64_t tx = 0; tx < tiles_across; ++tx) {
      const std::int64_t dc =
          std::int64_t{b.first_col} - copy.origin_col + static_cast<std::int64_t>(tx * cols);
      const std::int64_t dr =
          std::int64_t{b.first_row} - copy.origin_row + static_cast<std::int64_t>(ty * rows);
      for (std::uint64_t i = 0; i < rows; ++i) {
        const auto& row = copy.block[static_cast<std::size_t>(i)];
        for (std::uint64_t j = 0; j < row.size(); ++j) {
          const CopiedCell& cell = row[static_cast<std::size_t>(j)];
          pasted.push_back({saturating_add(b.first_col, tx * cols + j),
                            saturating_add(b.first_row, ty * rows + i),
                            copy.cut ? cell.raw : shift_formula_references(cell.raw, dc, dr),
                            written_format(cell.format)});
        }
      }
    }
  }

  // Source cells the paste overwrites are not cleared as well: an action names a cell once.
  // Nor are cells edited since the cut: they hold later work, not what was moved.
  std::vector<CellInputEntry> cleared;
  std::optional<std::size_t> source_index;
  if (cut_here) {
    source_index = projection_.active_sheet();
  } else if (copy.cut) {
    source_index = doc_resolve_sheet_identity(doc, copy.sheet_id);
  }
  if (source_index) {
    std::unordered_set<CellCoord, CellCoordHash> destinations;
    if (cut_here) {
      for (const auto& entry : pasted) destinations.insert({entry.col, entry.row});
    }
    const SheetContents source_sheet = doc_read_sheet(doc, *source_index, active_style_byte());
    for (std::uint64_t i = 0; i < rows; ++i) {
      const auto& row = copy.block[static_cast<std::size_t>(i)];
      for (std::uint64_t j = 0; j < row.size(); ++j) {
        const CellCoord source{saturating_add(copy.origin_col, j),
                               saturating_add(copy.origin_row, i)};
        if (destinations.contains(source)) continue;
        const auto now = source_sheet.raw_inputs.find(source);
        const std::string_view held =
            now == source_sheet.raw_inputs.end() ? std::string_view() : now->second;
        if (held != row[static_cast<std::size_t>(j)].raw) continue;
        cleared.push_back({source.col, source.row, std::string(), NumberFormat{}});
      }
    }
  }

  std::vector<CellInputEntry> writes;
  if (cut_here) {
    writes = std::move(cleared);
    writes.insert(writes.end(), std::make_move_iterator(pasted.begin()),
                  std::make_move_iterator(pasted.end()));
  } else {
    writes = std::move(pasted);
  }
  const QuilloAction action =
      new_set_cells_action(projection_.active_sheet(), sheet_id, std::move(writes));
  if (const auto check = validate_quillo_action(action, doc); !check) {
    status_.show(refusal_status("Paste", check.error()));
    remembered_copy_ = std::move(copy);  // nothing moved, so the cut can still be pasted
    return;
  }
  if (const auto applied = dispatch_cell_writes(doc, action); !applied) {
    refresh_after_change(doc);
    status_.show(refusal_status("Paste", applied.error()));
    remembered_copy_ = std::move(copy);
    return;
  }
  // The source sheet's own action, once the paste is in; gone sheets have nothing to clear.
  if (source_index && !cut_here && !cleared.empty()) {
    dispatch_cell_writes(doc,
                         new_set_cells_action(*source_index, copy.sheet_id, std::move(cleared)));
  }
  if (!copy.cut) remembered_copy_ = std::move(copy);
  refresh_after_change(doc);
  status_.show(fmt::format("Pasted into {}", grid.selection().selection_text()));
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
