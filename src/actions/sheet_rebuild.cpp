/*
 * Rebuilds a sheet after a row or column is inserted or deleted. rebuild_sheet_for_line_change
 * reads the cells, formats, charts and comment threads once, before anything is written. For an
 * insertion it refuses if anything sits on the grid's last line. It then blanks every cell that
 * held content, writes each input (formula rewritten) and format at its moved position, and
 * finally shifts the charts and threads. The four public shift_* functions shift only the charts
 * and threads, reading them fresh from the document.
 */
#include "actions/sheet_rebuild.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "doc/doc_cells.h"
#include "doc/doc_charts.h"
#include "doc/doc_comments.h"
#include "formula/references.h"
#include "model/cell_address.h"

namespace quillo {

using zarn::crdt::Document;

namespace {

// Returns a reference into the cell, so moved_cell can change the row or column in place.
std::uint32_t& axis_of(CellCoord& cell, LineAxis axis) {
  return axis == LineAxis::Row ? cell.row : cell.col;
}

// Zero-based index of the grid's last row or column, the line an insertion must leave empty.
std::uint32_t last_line(LineAxis axis) {
  return axis == LineAxis::Row ? kGridRows - 1 : kGridColumns - 1;
}

// Chooses one of the four formula rewriters by axis and direction and passes the whole input text.
std::string rewrite_input(const std::string& input, LineChange change) {
  if (change.axis == LineAxis::Row) {
    return change.insert ? rewrite_formula_for_row_insert(input, change.at)
                         : rewrite_formula_for_row_delete(input, change.at);
  }
  return change.insert ? rewrite_formula_for_column_insert(input, change.at)
                       : rewrite_formula_for_column_delete(input, change.at);
}

// The new position of a cell, or nothing when its line is deleted. Insertions are only made
// once nothing lies on the last line, so the increment cannot leave the 32-bit range.
std::optional<CellCoord> moved_cell(CellCoord cell, LineChange change) {
  // Example for a row change at 5: deleting drops row 5, moves row 7 to 6 and leaves row 3.
  // Inserting moves row 5 to 6 and leaves row 4.
  std::uint32_t& line = axis_of(cell, change.axis);
  if (change.insert) {
    if (line >= change.at) ++line;
  } else {
    if (line == change.at) return std::nullopt;
    if (line > change.at) --line;
  }
  return cell;
}

// Column-major order. The sort, unique and binary_search over old positions must all use this same
// ordering.
bool cell_less(CellCoord a, CellCoord b) {
  return a.col != b.col ? a.col < b.col : a.row < b.row;
}

// Both corners of an anchor as cells.
struct Anchor {
  CellCoord first;
  CellCoord last;
};

template <class Record>
Anchor anchor_of(const Record& record) {
  return {{record.c0, record.r0}, {record.c1, record.r1}};
}

template <class Record>
void set_anchor(Record& record, Anchor anchor) {
  record.c0 = std::min(anchor.first.col, anchor.last.col);
  record.c1 = std::max(anchor.first.col, anchor.last.col);
  record.r0 = std::min(anchor.first.row, anchor.last.row);
  record.r1 = std::max(anchor.first.row, anchor.last.row);
}

bool touches_last_line(const Anchor& anchor, LineAxis axis) {
  // A copy, because axis_of needs a non-const reference.
  Anchor copy = anchor;
  return axis_of(copy.first, axis) >= last_line(axis) ||
         axis_of(copy.last, axis) >= last_line(axis);
}

std::string_view push_refusal(LineAxis axis) {
  return axis == LineAxis::Row ? "row insertion would push cells past the last row"
                               : "column insertion would push cells past the last column";
}

// A chart is deleted as soon as either corner's line goes. Every surviving chart and thread is
// written back, moved or not. The records are taken by value, so the caller can move its snapshot
// in.
void shift_annotations(Document& doc, std::size_t index, LineChange change,
                       std::vector<ChartRecord> charts, std::vector<CommentThread> threads) {
  for (auto& chart : charts) {
    const Anchor anchor = anchor_of(chart);
    const auto first = moved_cell(anchor.first, change);
    const auto last = moved_cell(anchor.last, change);
    if (!first || !last) {
      doc_delete_chart(doc, index, chart.id);
      continue;
    }
    set_anchor(chart, {*first, *last});
    doc_write_chart(doc, index, chart);
  }
  // Deleted together, so that the replies are walked once however many threads go.
  std::unordered_set<std::string> deleted;
  for (auto& thread : threads) {
    const Anchor anchor = anchor_of(thread);
    const auto first = moved_cell(anchor.first, change);
    const auto last = moved_cell(anchor.last, change);
    // Both corners vanish only when both lie on the deleted line.
    if (!first && !last) {
      deleted.insert(thread.id);
      continue;
    }
    // A thread that loses one corner's line keeps the single cell of the other corner.
    set_anchor(thread, {first.value_or(*last), last.value_or(*first)});
    doc_write_comment(doc, index, thread);
  }
  doc_delete_comments(doc, index, deleted);
}

// Reads the current charts and threads and shifts them. Cells and formulas are not touched here.
void shift_annotations(Document& doc, std::size_t index, LineChange change) {
  shift_annotations(doc, index, change, doc_read_charts(doc, index), doc_read_comments(doc, index));
}

}  // namespace

ActionCheck rebuild_sheet_for_line_change(Document& doc, std::size_t index, LineChange change) {
  // Every read happens here, before the first write, so the refusal check and all moves see the
  // sheet as it was before the change.
  const SheetContents sheet = doc_read_sheet(doc, index, Currency::USD);
  std::vector<ChartRecord> charts = doc_read_charts(doc, index);
  std::vector<CommentThread> threads = doc_read_comments(doc, index);

  // Only insertions are checked. Example: a row insertion while an input sits on row kGridRows - 1
  // would push it to kGridRows, off the grid. The action is refused and the document is left
  // unchanged.
  if (change.insert) {
    const auto on_last = [&](CellCoord cell) {
      return axis_of(cell, change.axis) >= last_line(change.axis);
    };
    const bool blocked =
        std::any_of(sheet.raw_inputs.begin(), sheet.raw_inputs.end(),
                    [&](const auto& entry) { return on_last(entry.first); }) ||
        std::any_of(sheet.formats.begin(), sheet.formats.end(),
                    [&](const auto& entry) { return on_last(entry.first); }) ||
        std::any_of(charts.begin(), charts.end(),
                    [&](const auto& c) { return touches_last_line(anchor_of(c), change.axis); }) ||
        std::any_of(threads.begin(), threads.end(),
                    [&](const auto& t) { return touches_last_line(anchor_of(t), change.axis); });
    if (blocked) return std::unexpected(action_error(push_refusal(change.axis)));
  }

  // old_positions gathers every cell that held an input or format, including cells whose line is
  // deleted, so all of them are blanked below.
  std::vector<std::pair<CellCoord, std::string>> inputs;
  std::vector<std::pair<CellCoord, NumberFormat>> formats;
  std::vector<CellCoord> old_positions;
  for (const auto& [cell, input] : sheet.raw_inputs) {
    old_positions.push_back(cell);
    if (const auto to = moved_cell(cell, change))
      inputs.emplace_back(*to, rewrite_input(input, change));
  }
  for (const auto& [cell, format] : sheet.formats) {
    old_positions.push_back(cell);
    if (const auto to = moved_cell(cell, change)) formats.emplace_back(*to, format);
  }
  const auto by_cell = [](const auto& a, const auto& b) { return cell_less(a.first, b.first); };
  // A cell with both an input and a format appears twice. Sorting and dropping duplicates blanks
  // it once and keeps the list ready for binary_search.
  std::sort(old_positions.begin(), old_positions.end(), cell_less);
  old_positions.erase(std::unique(old_positions.begin(), old_positions.end()), old_positions.end());
  // Sorted so the writes follow one fixed column-major order.
  std::sort(inputs.begin(), inputs.end(), by_cell);
  std::sort(formats.begin(), formats.end(), by_cell);

  // A cell read from a key such as "03,4" would stay behind under it: its entry goes whole.
  for (const auto& [key, cell] : doc_stored_cell_keys(doc, index)) {
    // Canonical keys are skipped here because the blanking and writing below overwrite them.
    if (key != cell_key(cell.col, cell.row) &&
        std::binary_search(old_positions.begin(), old_positions.end(), cell, cell_less)) {
      doc_delete_cell_key(doc, index, key);
    }
  }
  // All old positions are blanked before any new position is written. Reversing the order would
  // erase moved content wherever a new position coincides with an old one. A cell that keeps
  // content is blanked and then rewritten.
  for (const CellCoord cell : old_positions) {
    doc_write_cell_input(doc, index, cell.col, cell.row, "");
    doc_write_cell_format(doc, index, cell.col, cell.row, NumberFormat{});
  }
  for (const auto& [cell, input] : inputs)
    doc_write_cell_input(doc, index, cell.col, cell.row, input);
  for (const auto& [cell, format] : formats) {
    doc_write_cell_format(doc, index, cell.col, cell.row, format);
  }
  // Uses the snapshot read before the cell writes. The vectors are moved to avoid copying them.
  shift_annotations(doc, index, change, std::move(charts), std::move(threads));
  return {};
}

// Thin wrappers, one per axis and direction. They make no last-line check.
void shift_annotations_for_row_delete(Document& doc, std::size_t index, std::uint32_t at) {
  shift_annotations(doc, index, {LineAxis::Row, false, at});
}
void shift_annotations_for_row_insert(Document& doc, std::size_t index, std::uint32_t at) {
  shift_annotations(doc, index, {LineAxis::Row, true, at});
}
void shift_annotations_for_column_delete(Document& doc, std::size_t index, std::uint32_t at) {
  shift_annotations(doc, index, {LineAxis::Column, false, at});
}
void shift_annotations_for_column_insert(Document& doc, std::size_t index, std::uint32_t at) {
  shift_annotations(doc, index, {LineAxis::Column, true, at});
}

}  // namespace quillo
