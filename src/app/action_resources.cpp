// The action resource tree of the workbook and the resolution of its addresses.

#include "app/action_resources.h"

#include <fmt/format.h>

#include <charconv>
#include <limits>

#include "actions/action_json.h"
#include "actions/action_specs.h"
#include "app/app.h"
#include "doc/doc_charts.h"
#include "doc/doc_comments.h"
#include "doc/doc_sheets.h"
#include "model/cell_address.h"
#include "model/unicode.h"

namespace quillo {

namespace {

using zarn::actions::Resource;

// The address of the one root resource; resolve_action_resource matches it against the built
// workbook's address, so the two must stay equal.
constexpr std::string_view kWorkbookAddress = "quillo.workbook";
// Sheet, range and cell addresses begin with these prefixes, and resolve_action_resource strips
// them to reach the sheet identity that follows, e.g. sheet "s1" gives "quillo.sheet:s1".
constexpr std::string_view kSheetPrefix = "quillo.sheet:";
constexpr std::string_view kRangePrefix = "quillo.range:";
constexpr std::string_view kCellPrefix = "quillo.cell:";
// Exclusive bounds for the zero-based column and row that resolve_cell accepts; a parsed column of
// 16384 or a row of 1048576 is refused.
constexpr std::uint32_t kGridColumns = 16384;
constexpr std::uint32_t kGridRows = 1048576;

// Every "open" action of a chart, comment or cell is built here: a View operation that reveals one
// cell of the named sheet.
ActionSpec reveal_cell_spec(std::string id, std::string title, std::string_view sheet_id,
                            std::uint32_t col, std::uint32_t row) {
  return quillo_operation_spec(std::move(id), std::move(title), OperationKind::View,
                               operation::RevealCell{std::string(sheet_id), col, row});
}

// `i` is the sheet's tab position and `s` its identity; both are passed to the edit and delete
// actions. "open" reveals the chart's first corner (c0, r0), and the edit prompt shows the present
// value as "title | kind | first:last" so the user edits from it.
Resource chart_resource(std::string_view s, std::size_t i, const ChartRecord& chart) {
  Resource out(chart_resource_id(s, chart.id), "quillo.chart", chart.title);
  out.with_action(reveal_cell_spec("open", "Open chart range", s, chart.c0, chart.r0));
  const std::string current =
      fmt::format("{} | {} | {}:{}", chart.title, chart_kind_name(chart.kind),
                  format_cell_address(chart.c0, chart.r0), format_cell_address(chart.c1, chart.r1));
  out.with_action(build_edit_chart_spec("edit", "Edit chart", "Title | type | source range",
                                        fmt::format("Current: {}", current), false, std::string(s),
                                        chart.id, i));
  out.with_action(quillo_action_spec("delete", "Delete chart",
                                     action::DeleteChart{i, std::string(s), chart.id}));
  return out;
}

// The resource is titled with the thread's anchor cell, and "open" reveals that cell.
Resource comment_resource(std::string_view s, std::size_t i, const CommentThread& thread) {
  Resource out(comment_resource_id(s, thread.id), "quillo.comment",
               format_cell_address(thread.c0, thread.r0));
  out.with_action(reveal_cell_spec("open", "Open comment anchor", s, thread.c0, thread.r0));
  out.with_action(build_edit_comment_spec("edit", "Edit comment", "Comment", "comment…", false,
                                          std::string(s), thread.id, i));
  out.with_action(build_reply_comment_spec("reply", "Reply to comment", "Reply", "reply…", false,
                                           std::string(s), thread.id, i));
  // The title and the target flag both come from the thread's present state: a resolved thread
  // offers "Reopen comment" with resolved set to false, and an open one offers the reverse.
  out.with_action(quillo_action_spec(
      "toggle-resolved", thread.resolved ? "Reopen comment" : "Resolve comment",
      action::SetCommentResolved{i, std::string(s), thread.id, !thread.resolved}));
  out.with_action(quillo_action_spec("delete", "Delete comment",
                                     action::DeleteComment{i, std::string(s), thread.id}));
  return out;
}

// `projected` indexes selection.projected_sheets; the sheet's resource address uses its identity,
// while the actions take the tab position found below.
Resource sheet_resource(const SelectionActions& selection, const zarn::crdt::Document& doc,
                        std::size_t projected) {
  const ProjectedSheet& sheet = selection.projected_sheets[projected];
  const std::string& s = sheet.identity;
  // Sheets without an identity are not projected, so the tab is found by identity: the
  // position among the projected sheets would name another sheet's tab.
  const std::optional<std::size_t> tab = doc_resolve_sheet_identity(doc, s);
  // When the identity resolves to no tab, the projected position is used only so the actions still
  // get an index; the early return below then skips reading charts and comments.
  const std::size_t i = tab.value_or(projected);
  // A name that is empty or only white space gets a one-based fallback title, e.g. tab 2 is titled
  // "Sheet3".
  const std::string title =
      trim_white_space(sheet.name).empty() ? fmt::format("Sheet{}", i + 1) : sheet.name;
  Resource out(sheet_resource_id(s), "quillo.sheet", title);
  out.with_action(
      quillo_operation_spec("open", "Open sheet", OperationKind::View, operation::RevealSheet{s}));
  // Only the sheet the range context belongs to gets the range child, addressed
  // "quillo.range:<identity>:<selection text>" and carrying the context's own commands.
  if (const auto& range = selection.range_context; range && range->sheet_id == s) {
    Resource child(fmt::format("{}{}:{}", kRangePrefix, s, range->selection_text), "quillo.range",
                   range->selection_text);
    for (const ActionSpec& command : range->commands) child.with_action(command);
    out.with_child(std::move(child));
  }
  out.with_action(
      build_rename_sheet_spec("rename", "Rename sheet", "Name", "sheet name…", false, s, i));
  out.with_action(quillo_action_spec("delete", "Delete sheet", action::DeleteSheet{i, s}));
  out.with_action(build_insert_row_spec("insert-row", "Insert row above…", "Row",
                                        "1-based row number (e.g. 5)", false, s, i));
  out.with_action(build_insert_column_spec("insert-column", "Insert column left…", "Column",
                                           "column letter (e.g. C)", false, s, i));
  // Charts and comments are read by tab, so without a resolved tab there is no tab to read them
  // from.
  if (!tab) return out;
  for (const ChartRecord& chart : doc_read_charts(doc, i)) {
    out.with_child(chart_resource(s, i, chart));
  }
  for (const CommentThread& thread : doc_read_comments(doc, i)) {
    out.with_child(comment_resource(s, i, thread));
  }
  return out;
}

// The whole text must be decimal digits: "12" gives 12, while "", "12a", "-1" and a value past the
// uint32 range give nothing.
std::optional<std::uint32_t> parse_u32(std::string_view text) {
  std::uint32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// `rest` must be "identity:col:row" with exactly two colons, e.g. "s1:2:5" yields column 2, row 5
// of sheet "s1"; "s1:2" and "s1:2:5:7" are refused, so an identity holding a colon never resolves
// here.
std::optional<Resource> resolve_cell(const zarn::crdt::Document& doc, std::string_view rest) {
  const std::size_t first = rest.find(':');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = rest.find(':', first + 1);
  if (second == std::string_view::npos || rest.find(':', second + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view identity = rest.substr(0, first);
  const auto col = parse_u32(rest.substr(first + 1, second - first - 1));
  const auto row = parse_u32(rest.substr(second + 1));
  if (!col || !row || *col >= kGridColumns || *row >= kGridRows) return std::nullopt;
  // The cell resource is made on demand without building the tree, but only for a sheet the
  // document still knows.
  if (!doc_resolve_sheet_identity(doc, identity)) return std::nullopt;
  return cell_resource(identity, *col, *row);
}

}  // namespace

std::string sheet_resource_id(std::string_view sheet_id) {
  return fmt::format("{}{}", kSheetPrefix, sheet_id);
}

std::string chart_resource_id(std::string_view sheet_id, std::string_view chart_id) {
  return fmt::format("quillo.chart:{}:{}", sheet_id, chart_id);
}

std::string comment_resource_id(std::string_view sheet_id, std::string_view comment_id) {
  return fmt::format("quillo.comment:{}:{}", sheet_id, comment_id);
}

// resolve_cell parses exactly this shape, so an id built here, e.g. "quillo.cell:s1:2:5", resolves
// back to the same cell while the sheet exists.
std::string cell_resource_id(std::string_view sheet_id, std::uint32_t col, std::uint32_t row) {
  return fmt::format("{}{}:{}:{}", kCellPrefix, sheet_id, col, row);
}

// "open" is the action id that sheet_resource gives its reveal action.
std::pair<std::string, std::string> sheet_open_address(std::string_view sheet_id) {
  return {sheet_resource_id(sheet_id), "open"};
}

std::pair<std::string, std::string> cell_open_address(std::string_view sheet_id, std::uint32_t col,
                                                      std::uint32_t row) {
  return {cell_resource_id(sheet_id, col, row), "open"};
}

// The selection's commands come first, then the file actions, the palette, and a new-sheet action.
Resource build_workbook_resource(const SelectionActions& selection) {
  Resource out(std::string(kWorkbookAddress), "quillo.workbook", "Workbook");
  for (const ActionSpec& command : selection.commands) out.with_action(command);
  static constexpr std::pair<std::string_view, std::string_view> kFileActions[] = {
      {"import-csv", "Import CSV"},
      {"import-xlsx", "Import Excel workbook"},
      {"import-ods", "Import OpenDocument spreadsheet"},
      {"export-csv", "Export CSV"},
      {"export-xlsx", "Export Excel workbook"},
      {"export-ods", "Export OpenDocument spreadsheet"},
  };
  // Each file action gets its position in kFileActions as its variant (import-csv 0 through
  // export-ods 5), so reordering the table changes which variant each id carries.
  std::uint8_t variant = 0;
  for (const auto& [id, title] : kFileActions) {
    out.with_action(build_path_operation_spec(
        std::string(id), std::string(title), "path (omit to use the system file picker)",
        OperationKind::Effect, std::string(kOperationKind),
        InputDescriptor{"path", "Direct spreadsheet path"}, variant++));
  }
  out.with_action(quillo_operation_spec("commands", "Open command palette", OperationKind::View,
                                        operation::OpenCommandPalette{}));
  // The new sheet's index is the count of sheet names, the position after the last sheet.
  out.with_action(build_new_sheet_spec("new-sheet", "New sheet", "Name", "sheet name…", false,
                                       selection.sheet_names.size()));
  return out;
}

std::vector<Resource> build_resource_tree(const SelectionActions& selection,
                                          const zarn::crdt::Document& doc) {
  // The chart and comment readers take the document as const, so the lent document stays
  // untouched without a private copy.
  Resource workbook = build_workbook_resource(selection);
  // One sheet child per projected sheet, in projection order.
  for (std::size_t i = 0; i < selection.projected_sheets.size(); ++i) {
    workbook.with_child(sheet_resource(selection, doc, i));
  }
  std::vector<Resource> roots;
  roots.push_back(std::move(workbook));
  return roots;
}

Resource cell_resource(std::string_view sheet_id, std::uint32_t col, std::uint32_t row) {
  Resource out(cell_resource_id(sheet_id, col, row), "quillo.cell", format_cell_address(col, row));
  out.with_action(reveal_cell_spec("open", "Open cell", sheet_id, col, row));
  return out;
}

std::vector<Resource> root_action_resource(const QuilloApp& app, const zarn::crdt::Document& doc) {
  // The selection actions are derived afresh from the grid and projection on each call, so the
  // tree reflects the present selection.
  return build_resource_tree(selection_actions(app.grid(), app.projection()), doc);
}

std::optional<Resource> resolve_action_resource(const QuilloApp& app,
                                                const zarn::crdt::Document& doc,
                                                std::string_view address) {
  // Cell addresses are answered without building the tree, since cells are not children in it.
  if (address.starts_with(kCellPrefix)) {
    return resolve_cell(doc, address.substr(kCellPrefix.size()));
  }
  // The tree is a local value, so a matched resource is moved out of it.
  std::vector<Resource> roots = root_action_resource(app, doc);
  Resource& workbook = roots.front();
  if (address == workbook.address) return std::move(workbook);
  for (Resource& sheet : workbook.children) {
    if (sheet.address == address) {
      // A sheet resource that matched also needs its identity to resolve in the document before it
      // is returned.
      if (!address.starts_with(kSheetPrefix)) return std::nullopt;
      if (!doc_resolve_sheet_identity(doc, address.substr(kSheetPrefix.size()))) {
        return std::nullopt;
      }
      return std::move(sheet);
    }
  }
  // Sheet children are the range, chart and comment resources; only a range address passes the
  // prefix check below, so a matched chart or comment gives nothing.
  for (Resource& sheet : workbook.children) {
    for (Resource& child : sheet.children) {
      if (child.address != address) continue;
      if (!address.starts_with(kRangePrefix)) return std::nullopt;
      const std::string_view rest = address.substr(kRangePrefix.size());
      // The identity is the text before the first colon; with no colon, find gives npos and the
      // whole rest is taken.
      if (!doc_resolve_sheet_identity(doc, rest.substr(0, rest.find(':')))) return std::nullopt;
      return std::move(child);
    }
  }
  return std::nullopt;
}

}  // namespace quillo
