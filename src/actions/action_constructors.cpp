/*
 * Builds QuilloAction values for the shell. Each constructor copies or moves its arguments into an
 * action variant, turns a NumberFormat into its stored text with number_format_key, and draws a
 * new_identity() for the object the action creates. parse_chart_spec reads a chart prompt of the
 * form "title | type | range" into a PutChart for an existing chart, and refuses any text that
 * does not fit.
 */
#include "actions/action_constructors.h"

#include <algorithm>
#include <utility>

#include "actions/identity.h"
#include "model/cell_address.h"
#include "model/unicode.h"

namespace quillo {
namespace {

// An absent format stays absent rather than becoming General's text.
std::optional<std::string> stored_text(const std::optional<NumberFormat>& format) {
  if (!format) return std::nullopt;
  return number_format_key(*format);
}

std::optional<CellCoord> read_cell(std::string_view text) {
  return parse_cell_reference(text);
}

}  // namespace

// Any kind other than Line is named "column", the reverse of chart_kind_of in the apply code.
std::string_view chart_kind_name(ChartKind kind) {
  return kind == ChartKind::Line ? "line" : "column";
}

QuilloAction new_set_cell_action(std::uint64_t sheet, std::string sheet_id, std::uint32_t col,
                                 std::uint32_t row, std::string_view raw,
                                 std::optional<NumberFormat> format) {
  return action::SetCell{sheet, std::move(sheet_id), col,
                         row,   std::string(raw),    stored_text(format)};
}

QuilloAction new_set_cells_action(std::uint64_t sheet, std::string sheet_id,
                                  std::vector<CellInputEntry> entries) {
  std::vector<CellWrite> cells;
  cells.reserve(entries.size());
  // entries is taken by value, so each raw string is moved into the action instead of copied.
  for (CellInputEntry& entry : entries) {
    cells.push_back({entry.col, entry.row, std::move(entry.raw), stored_text(entry.format)});
  }
  return action::SetCells{sheet, std::move(sheet_id), std::move(cells)};
}

QuilloAction new_set_formats_action(std::uint64_t sheet, std::string sheet_id,
                                    const std::vector<FormatEntry>& entries) {
  std::vector<FormatWrite> cells;
  cells.reserve(entries.size());
  for (const FormatEntry& entry : entries) {
    cells.push_back({entry.col, entry.row, number_format_key(entry.format)});
  }
  return action::SetFormats{sheet, std::move(sheet_id), std::move(cells)};
}

QuilloAction new_rename_sheet_action(std::uint64_t sheet, std::string sheet_id,
                                     std::string_view name) {
  return action::RenameSheet{sheet, std::move(sheet_id), std::string(name)};
}

QuilloAction new_duplicate_sheet_action(std::uint64_t sheet, std::string sheet_id) {
  // The fresh identity becomes the copy's sheet id, and the source keeps its own.
  return action::DuplicateSheet{sheet, std::move(sheet_id), new_identity()};
}

QuilloAction new_put_chart_action(std::uint64_t sheet, std::string sheet_id, std::string_view title,
                                  ChartKind kind, std::uint32_t c0, std::uint32_t r0,
                                  std::uint32_t c1, std::uint32_t r1) {
  // The kind is stored as its name text, and the corners stay in the order given.
  return action::PutChart{sheet,
                          std::move(sheet_id),
                          new_identity(),
                          std::string(title),
                          std::string(chart_kind_name(kind)),
                          c0,
                          r0,
                          c1,
                          r1};
}

QuilloAction new_put_comment_action(std::uint64_t sheet, std::string sheet_id, std::uint32_t c0,
                                    std::uint32_t r0, std::uint32_t c1, std::uint32_t r1,
                                    std::string_view author, std::string_view body) {
  // A new comment thread always gets a fresh identity, so two calls never share a thread.
  return action::PutComment{sheet, std::move(sheet_id), new_identity(),   c0, r0, c1,
                            r1,    std::string(author), std::string(body)};
}

QuilloAction new_reply_comment_action(std::uint64_t sheet, std::string sheet_id,
                                      std::string comment_id, std::string_view author,
                                      std::string_view body) {
  return action::ReplyComment{sheet,          std::move(sheet_id), std::move(comment_id),
                              new_identity(), std::string(author), std::string(body)};
}

QuilloAction new_edit_comment_action(std::uint64_t sheet, std::string sheet_id,
                                     std::string comment_id, std::string_view body) {
  return action::EditComment{sheet, std::move(sheet_id), std::move(comment_id), std::string(body)};
}

QuilloAction new_import_sheets_action(std::vector<ImportedSheet> sheets) {
  return action::ImportSheets{std::move(sheets)};
}

QuilloAction new_add_sheet_action(std::string_view name) {
  return action::AddSheet{std::string(name), new_identity()};
}

QuilloAction new_insert_sheet_action(std::uint64_t at, std::optional<std::string> before_sheet_id,
                                     std::optional<std::string> after_sheet_id,
                                     std::string_view name) {
  // Writer resolves the insert position from the two anchors only, and at travels in the action
  // unused there.
  return action::InsertSheet{at, std::move(before_sheet_id), std::move(after_sheet_id),
                             std::string(name), new_identity()};
}

// For "Sales | line | A1:B5", the pieces are "Sales", "line" and "A1:B5".
std::optional<QuilloAction> parse_chart_spec(std::uint64_t sheet, std::string sheet_id,
                                             std::string chart_id, std::string_view text) {
  // Exactly three pieces; empty pieces count, so a trailing bar makes a fourth.
  std::string_view pieces[3];
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = text.find('|', start);
    // The check runs before storing, so a fourth piece refuses the text. "a|b|c|" has an empty
    // fourth piece and fails.
    if (count == 3) return std::nullopt;
    // On the last piece bar is npos, and substr clamps the oversized length to the end of the
    // text.
    pieces[count++] = trim_white_space(text.substr(start, bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  // Fewer than three pieces, as in "a|b", also refuses.
  if (count != 3) return std::nullopt;

  const std::string_view range = pieces[2];
  std::optional<CellCoord> first;
  std::optional<CellCoord> second;
  if (const std::size_t colon = range.find(':'); colon != std::string_view::npos) {
    // The sides are not trimmed again: a blank beside the colon fails the range.
    const std::string_view left = range.substr(0, colon);
    const std::string_view right = range.substr(colon + 1);
    if (left != trim_white_space(left) || right != trim_white_space(right)) return std::nullopt;
    first = read_cell(left);
    second = read_cell(right);
  } else {
    // Without a colon, both corners are the same cell, which gives a one-cell range.
    first = read_cell(range);
    second = first;
  }
  if (!first || !second) return std::nullopt;

  // Only ASCII letters are lowered, so "LINE" is accepted and stored as "line".
  std::string type(pieces[1]);
  for (char& c : type) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (type != "column" && type != "line") return std::nullopt;

  // The corners are ordered per axis: "C5:A1" gives c0 0, r0 0, c1 2, r1 4. An empty title is kept
  // as is.
  return action::PutChart{sheet,
                          std::move(sheet_id),
                          std::move(chart_id),
                          std::string(pieces[0]),
                          std::move(type),
                          std::min(first->col, second->col),
                          std::min(first->row, second->row),
                          std::max(first->col, second->col),
                          std::max(first->row, second->row)};
}

}  // namespace quillo
