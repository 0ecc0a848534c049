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
#include "app/cell_write_entry.h"
#include "app/clipboard_commands.h"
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
  // Each tab, newline or carriage return becomes one space, so a value shown as "a\tb" copies as
  // "a b" and still fills a single cell when pasted back.
  std::ranges::replace_if(
      text, [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
  return text;
}

}  // namespace

// Copies the selection's bounding block in two forms. Each cell's raw input and format go row by
// row into copy.block, for pasting within the workbook. The formatted values go to the system
// clipboard as tab-separated lines. A cut moves nothing here; it only marks the copy, so that a
// later paste clears the source.
CommandOutcome copy_or_cut_selection(CommandContext& context, bool cut) {
  const GridView& grid = context.grid;
  const CellBounds b = grid.selection().selection_bounds();
  // Sizes are counted in 64 bits: a block spanning every 32-bit column is 2^32 wide, which would
  // wrap to 0 in 32 bits.
  const std::uint64_t width = std::uint64_t{b.last_col} - b.first_col + 1;
  const std::uint64_t height = std::uint64_t{b.last_row} - b.first_row + 1;
  const std::string_view label = cut ? "Cut" : "Copied";
  // A block larger than one paste can write is never listed cell by cell.
  if (width * height > kMaxCellsPerAction) {
    return CommandOutcome::shown(refusal_status(cut ? "Cut" : "Copy", RefusalReason::TooManyCells));
  }
  RememberedCopy copy;
  copy.origin_col = b.first_col;
  copy.origin_row = b.first_row;
  copy.cut = cut;
  copy.block.reserve(static_cast<std::size_t>(height));
  // The counters are 64-bit so that r <= last_row still ends when last_row is the largest 32-bit
  // index.
  for (std::uint64_t r = b.first_row; r <= b.last_row; ++r) {
    const auto row = static_cast<std::uint32_t>(r);
    auto& cells = copy.block.emplace_back();
    cells.reserve(static_cast<std::size_t>(width));
    // Separators go only between rows and cells, so a 2x2 block of a, b, c, d becomes
    // "a\tb\nc\td".
    if (r != b.first_row) copy.text += '\n';
    for (std::uint64_t c = b.first_col; c <= b.last_col; ++c) {
      const auto col = static_cast<std::uint32_t>(c);
      const NumberFormat format = grid.cells().cell_format_bytes(col, row);
      cells.push_back({grid.cells().cell_raw_input(col, row), format});
      if (c != b.first_col) copy.text += '\t';
      // A cell with no value leaves an empty field, so the tabs still keep the later cells in
      // their columns.
      if (const CellValue* value = grid.cells().value(CellCoord{col, row})) {
        copy.text += one_line_cell_text(format_cell_value(*value, format));
      }
    }
  }
  copy.sheet_id = context.projection.projected_sheet_id_at(context.projection.active_sheet());
  clip::clipboard_copy(copy.text);
  context.remembered_copy = std::move(copy);
  // With several ranges selected, only the bounding block was copied, and the status names its
  // top-left address.
  if (!grid.selection().extra_ranges().empty()) {
    return CommandOutcome::shown(
        fmt::format("{} bounding range {}", label, format_cell_address(b.first_col, b.first_row)));
  }
  return CommandOutcome::shown(fmt::format("{} {}", label, grid.selection().selection_text()));
}

namespace {

// Writes a planned paste of the remembered copy; the refusal's status when nothing was written
// (none when there was nothing to paste).
std::expected<void, std::optional<std::string>> dispatch_paste(
    CommandContext& context, PastePlan plan, const std::string& sheet_id,
    std::optional<std::size_t> source_index, const std::string& source_sheet_id) {
  // An empty plan yields no status at all, and the caller then shows nothing and keeps the copy.
  if (plan.writes.empty()) return std::unexpected(std::nullopt);
  const QuilloAction action =
      new_set_cells_action(context.projection.active_sheet(), sheet_id, std::move(plan.writes));
  if (auto refusal = context.refusal_of(action, "Paste")) {
    return std::unexpected(std::move(refusal));
  }
  // A write refused at dispatch still refreshes the view before its reason is returned, and a
  // cut's source is then left untouched.
  if (const auto applied = context.dispatch_cell_writes(action); !applied) {
    context.refresh();
    return std::unexpected(refusal_status("Paste", applied.error()));
  }
  // The source sheet's own action, once the paste is in; gone sheets have nothing to clear.
  if (source_index && !plan.source_clears.empty()) {
    // Clears are written second, so they happen only after the paste itself has been accepted.
    context.dispatch_cell_writes(
        new_set_cells_action(*source_index, source_sheet_id, std::move(plan.source_clears)));
  }
  context.refresh();
  return {};
}

CommandOutcome paste_remembered_copy(CommandContext& context, const CellBounds& b) {
  // The copy is taken out of the context while the paste runs, and it is put back below only if it
  // can still be pasted.
  RememberedCopy copy = std::move(*context.remembered_copy);
  context.remembered_copy.reset();
  const std::size_t sheet = context.projection.active_sheet();
  const std::string sheet_id = doc_sheet_identity(context.doc, sheet).value_or(std::string());
  // A cut clears its source in the sheet it came from, which need not be the active one.
  std::optional<std::size_t> source_index;
  // Pasting onto the cut's own sheet uses the active index. Otherwise the cut's sheet is looked up
  // by its identity, and a sheet that no longer exists gives no index.
  if (pastes_onto_cut_source(copy, sheet_id)) {
    source_index = sheet;
  } else if (copy.cut) {
    source_index = doc_resolve_sheet_identity(context.doc, copy.sheet_id);
  }
  std::optional<SheetContents> source;
  if (source_index) {
    // The source sheet's inputs are read, and handed to plan_paste, only when there is a source
    // index.
    source = doc_read_sheet(context.doc, *source_index, context.projection.currency());
  }
  auto plan = plan_paste(copy, b, source ? &source->raw_inputs : nullptr, sheet_id);
  CommandOutcome outcome;
  std::expected<void, std::optional<std::string>> pasted =
      std::unexpected(std::optional<std::string>());
  if (!plan) {
    outcome.status = refusal_status("Paste", plan.error());
  } else {
    pasted = dispatch_paste(context, std::move(*plan), sheet_id, source_index, copy.sheet_id);
    if (pasted) {
      outcome.status = fmt::format("Pasted into {}", context.grid.selection().selection_text());
    } else {
      outcome.status = std::move(pasted.error());
    }
  }
  // Nothing moved when the paste was refused, so a cut can still be pasted; a copy always can.
  if (!pasted || !copy.cut) context.remembered_copy = std::move(copy);
  return outcome;
}

CommandOutcome paste_plain_text(CommandContext& context, const CellBounds& b, std::string text) {
  const Currency currency = context.projection.currency();
  // Carriage returns are dropped and one trailing newline is removed, so "1\t2\r\n" is treated as
  // the single line "1\t2".
  std::erase(text, '\r');
  if (text.ends_with('\n')) text.pop_back();
  if (text.empty()) return CommandOutcome::shown("Clipboard is empty");
  // Counted before anything is split: the clipboard may hold megabytes.
  const std::uint64_t cells = 1 + static_cast<std::uint64_t>(std::ranges::count_if(
                                      text, [](char c) { return c == '\t' || c == '\n'; }));
  if (cells > kMaxCellsPerAction) {
    return CommandOutcome::shown(refusal_status("Paste", RefusalReason::TooManyCells));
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
      // Offsets past the last index stay at the maximum, where refusal_of rejects the whole
      // action.
      const std::uint32_t col = saturating_add(b.first_col, j);
      const std::uint32_t row = saturating_add(b.first_row, line_count);
      // An empty field writes an empty input with a default format instead of parsing empty text.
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
    // The last line's count of cells sets the width of the new selection; "a\tb\nc\td" selects two
    // columns by two rows.
    last_line_cells = j;
    if (line_end == std::string_view::npos) break;
    rest.remove_prefix(line_end + 1);
  }
  const QuilloAction action = new_set_cells_action(context.projection.active_sheet(),
                                                   context.active_sheet_id(), std::move(writes));
  if (auto refusal = context.refusal_of(action, "Paste")) {
    return CommandOutcome::shown(std::move(*refusal));
  }
  context.dispatch_cell_writes(action);
  // The selection becomes the pasted block, so the status below names its full range.
  context.grid.select_cell_range(b.first_col, b.first_row,
                                 saturating_add(b.first_col, last_line_cells - 1),
                                 saturating_add(b.first_row, line_count - 1));
  context.refresh();
  return CommandOutcome::shown(
      fmt::format("Pasted into {}", context.grid.selection().selection_text()));
}

}  // namespace

// The remembered copy is used when the clipboard is empty or still holds exactly the text that
// copy put there. Any other text is parsed as plain tab-separated input.
CommandOutcome paste_clipboard(CommandContext& context, std::optional<std::string> arrived) {
  const CellBounds b = context.grid.selection().selection_bounds();
  // When paste_text_checked refuses what arrived, its reason becomes the Paste status and nothing
  // is written.
  auto checked = clip::paste_text_checked(std::move(arrived));
  if (!checked) return CommandOutcome::shown(refusal_status("Paste", checked.error()));
  std::optional<std::string> text = std::move(*checked);
  if (!context.remembered_copy && !text) return CommandOutcome::shown("Clipboard is empty");
  if (context.remembered_copy && (!text || *text == context.remembered_copy->text)) {
    return paste_remembered_copy(context, b);
  }
  return paste_plain_text(context, b, *text);
}

}  // namespace quillo
