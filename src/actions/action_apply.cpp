/*
 * Applies a QuilloAction to the CRDT workbook document. apply_quillo_action runs
 * validate_quillo_action, then visits the action's variant with Writer. Writer resolves the target
 * sheet, and for comment edits the thread, from its identity to its current index before any
 * write, and returns a refusal when either is gone. Row and column insertions and deletions go
 * through rebuild_sheet_for_line_change. The bulk helpers write many cells to one sheet:
 * doc_apply_cell_writes looks up the sheet's cell map once, and doc_write_imported_cells turns
 * format texts into stored keys and writes them as one batch.
 */
#include "actions/action_apply.h"

#include <algorithm>
#include <deque>

#include "actions/sheet_rebuild.h"
#include "doc/doc_cells.h"
#include "doc/doc_charts.h"
#include "doc/doc_comments.h"
#include "doc/doc_containers.h"
#include "doc/doc_settings.h"
#include "doc/doc_sheets.h"
#include "model/number_format.h"

namespace quillo {

using zarn::actions::ActionError;
using zarn::crdt::Document;

namespace {

// Reads every thread of the sheet and searches them by id, so the cost grows with the thread
// count. A missing id refuses with CommentThreadGone.
ActionCheck require_thread(const Document& doc, std::size_t index, std::string_view comment_id) {
  const auto threads = doc_read_comments(doc, index);
  const bool found = std::any_of(threads.begin(), threads.end(),
                                 [&](const CommentThread& t) { return t.id == comment_id; });
  if (!found) return std::unexpected(action_error(RefusalReason::CommentThreadGone));
  return {};
}

// Any text other than "line" gives Column, which matches chart_kind_name's two names.
ChartKind chart_kind_of(std::string_view kind) {
  return kind == "line" ? ChartKind::Line : ChartKind::Column;
}

// Writes of each variant, once every check has passed; the re-resolution of the sheet (and of
// the thread) comes before the first write.
struct Writer {
  // Borrowed, not owned: the Writer lives only for the std::visit call in apply_quillo_action.
  Document& doc;

  // Each new sheet's cells go to index count - 1, which assumes doc_append_sheet has just put that
  // sheet last. There is no identity lookup, because the sheets are new.
  ActionCheck operator()(const QuilloAction::ImportSheets& a) const {
    for (const auto& sheet : a.sheets) {
      doc_append_sheet(doc, sheet.name, sheet.sheet_id);
      doc_write_imported_cells(doc, doc_sheet_count(doc) - 1, sheet.cells);
    }
    return {};
  }
  // The input is written before the format, and the format is written only when the action carries
  // one.
  ActionCheck operator()(const QuilloAction::SetCell& a) const {
    return on_sheet(a.sheet_id, [&](std::size_t index) {
      doc_write_cell_input(doc, index, a.col, a.row, a.raw);
      if (a.fmt) doc_write_cell_format(doc, index, a.col, a.row, parse_number_format(*a.fmt));
    });
  }
  ActionCheck operator()(const QuilloAction::SetFormat& a) const {
    return on_sheet(a.sheet_id, [&](std::size_t index) {
      doc_write_cell_format(doc, index, a.col, a.row, parse_number_format(a.fmt));
    });
  }
  ActionCheck operator()(const QuilloAction::SetCells& a) const {
    return on_sheet(a.sheet_id,
                    [&](std::size_t index) { doc_apply_cell_writes(doc, index, a.cells); });
  }
  ActionCheck operator()(const QuilloAction::SetFormats& a) const {
    return on_sheet(a.sheet_id, [&](std::size_t index) {
      for (const auto& cell : a.cells) {
        doc_write_cell_format(doc, index, cell.col, cell.row, parse_number_format(cell.fmt));
      }
    });
  }
  // Appends without resolving anything, because no existing sheet is involved.
  ActionCheck operator()(const QuilloAction::AddSheet& a) const {
    doc_append_sheet(doc, a.name, a.new_sheet_id);
    return {};
  }
  // A new sheet has nothing to exclude, so the moved-sheet argument is nullopt.
  ActionCheck operator()(const QuilloAction::InsertSheet& a) const {
    auto position =
        resolve_sheet_insert_position(doc, a.before_sheet_id, a.after_sheet_id, std::nullopt);
    if (!position) return std::unexpected(std::move(position.error()));
    doc_insert_sheet_at(doc, *position, a.name, a.new_sheet_id);
    return {};
  }
  // The result of doc_delete_sheet is discarded, and the action succeeds either way.
  ActionCheck operator()(const QuilloAction::DeleteSheet& a) const {
    return on_sheet(a.sheet_id, [&](std::size_t index) { (void)doc_delete_sheet(doc, index); });
  }
  ActionCheck operator()(const QuilloAction::RenameSheet& a) const {
    return on_sheet(a.sheet_id, [&](std::size_t index) { doc_rename_sheet(doc, index, a.name); });
  }
  // Both the source index and the destination are resolved before doc_move_sheet. Either refusal
  // returns before anything moves. The sheet's own id is passed as the moved argument for the
  // anchor lookup.
  ActionCheck operator()(const QuilloAction::MoveSheet& a) const {
    auto from = check_sheet_target(doc, a.sheet_id);
    if (!from) return std::unexpected(std::move(from.error()));
    auto to = resolve_sheet_insert_position(doc, a.before_sheet_id, a.after_sheet_id, a.sheet_id);
    if (!to) return std::unexpected(std::move(to.error()));
    doc_move_sheet(doc, *from, *to);
    return {};
  }
  ActionCheck operator()(const QuilloAction::DuplicateSheet& a) const {
    return on_sheet(a.sheet_id, [&](std::size_t index) {
      (void)doc_duplicate_sheet(doc, index, a.new_sheet_id);
    });
  }
  ActionCheck operator()(const QuilloAction::SetSheetColor& a) const {
    return on_sheet(a.sheet_id,
                    [&](std::size_t index) { doc_write_sheet_color(doc, index, a.color); });
  }
  // Braces give the axis, whether lines are inserted (true) or deleted (false), and the position.
  ActionCheck operator()(const QuilloAction::InsertRow& a) const {
    return rebuild(a.sheet_id, {LineAxis::Row, true, a.at});
  }
  ActionCheck operator()(const QuilloAction::DeleteRow& a) const {
    return rebuild(a.sheet_id, {LineAxis::Row, false, a.at});
  }
  ActionCheck operator()(const QuilloAction::InsertColumn& a) const {
    return rebuild(a.sheet_id, {LineAxis::Column, true, a.at});
  }
  ActionCheck operator()(const QuilloAction::DeleteColumn& a) const {
    return rebuild(a.sheet_id, {LineAxis::Column, false, a.at});
  }
  // Settings belong to the workbook, so no sheet is resolved.
  ActionCheck operator()(const QuilloAction::SetDocSettings& a) const {
    doc_write_settings(doc, {a.currency, a.date_format, a.time_format});
    return {};
  }
  // The chart's kind text is mapped through chart_kind_of, so any unexpected text is stored as a
  // column chart.
  ActionCheck operator()(const QuilloAction::PutChart& a) const {
    return on_sheet(a.sheet_id, [&](std::size_t index) {
      doc_write_chart(doc, index,
                      {a.chart_id, a.title, chart_kind_of(a.kind), a.c0, a.r0, a.c1, a.r1});
    });
  }
  ActionCheck operator()(const QuilloAction::DeleteChart& a) const {
    return on_sheet(a.sheet_id,
                    [&](std::size_t index) { doc_delete_chart(doc, index, a.chart_id); });
  }
  ActionCheck operator()(const QuilloAction::PutComment& a) const {
    return on_sheet(a.sheet_id, [&](std::size_t index) {
      doc_write_comment(doc, index,
                        {a.comment_id, a.author, a.body, {}, a.c0, a.r0, a.c1, a.r1, false});
    });
  }
  ActionCheck operator()(const QuilloAction::ReplyComment& a) const {
    // A reply needs the thread to still exist. The reply id, author and body are passed as one
    // entry.
    return on_thread(a.sheet_id, a.comment_id, [&](std::size_t index) {
      doc_write_replies(doc, index, a.comment_id, {a.reply_id, a.author, a.body});
    });
  }
  ActionCheck operator()(const QuilloAction::EditComment& a) const {
    return on_thread(a.sheet_id, a.comment_id, [&](std::size_t index) {
      doc_edit_comment_body(doc, index, a.comment_id, a.body);
    });
  }
  ActionCheck operator()(const QuilloAction::DeleteComment& a) const {
    return on_thread(a.sheet_id, a.comment_id,
                     [&](std::size_t index) { doc_delete_comment(doc, index, a.comment_id); });
  }
  ActionCheck operator()(const QuilloAction::SetCommentResolved& a) const {
    return on_thread(a.sheet_id, a.comment_id, [&](std::size_t index) {
      doc_set_comment_resolved(doc, index, a.comment_id, a.resolved);
    });
  }

  // Resolves the sheet id to its current index. It either refuses with SheetTargetGone or runs
  // write exactly once with that index.
  template <class Write>
  ActionCheck on_sheet(std::string_view sheet_id, Write write) const {
    auto index = check_sheet_target(doc, sheet_id);
    if (!index) return std::unexpected(std::move(index.error()));
    write(*index);
    return {};
  }

  // Both lookups happen before write, so a vanished thread leaves the document untouched.
  template <class Write>
  ActionCheck on_thread(std::string_view sheet_id, std::string_view comment_id, Write write) const {
    auto index = check_sheet_target(doc, sheet_id);
    if (!index) return std::unexpected(std::move(index.error()));
    if (auto thread = require_thread(doc, *index, comment_id); !thread) return thread;
    write(*index);
    return {};
  }

  // Returns the rebuild's own result, which can still refuse after the sheet has been found.
  ActionCheck rebuild(std::string_view sheet_id, LineChange change) const {
    auto index = check_sheet_target(doc, sheet_id);
    if (!index) return std::unexpected(std::move(index.error()));
    return rebuild_sheet_for_line_change(doc, *index, change);
  }
};

}  // namespace

// Validation refusals return before std::visit, so a refused action writes nothing.
ActionCheck apply_quillo_action(const QuilloAction& action, Document& doc) {
  if (auto valid = validate_quillo_action(action, doc); !valid) return valid;
  return std::visit(Writer{doc}, action.value);
}

// Sheets can move between actions, so each action re-resolves the identity to an index instead of
// keeping a stored one.
std::expected<std::size_t, ActionError> check_sheet_target(const Document& doc,
                                                           std::string_view sheet_id) {
  if (const auto index = doc_resolve_sheet_identity(doc, sheet_id)) return *index;
  return std::unexpected(action_error(RefusalReason::SheetTargetGone));
}

// A direct forward to sheet_anchor_position.
std::expected<std::size_t, ActionError> resolve_sheet_insert_position(
    const Document& doc, const std::optional<std::string>& before,
    const std::optional<std::string>& after, const std::optional<std::string>& moved) {
  return sheet_anchor_position(doc, before, after, moved);
}

void doc_write_imported_cells(Document& doc, std::size_t index,
                              const std::vector<CellWrite>& cells) {
  // Formats are stored as their canonical text. An import repeats a handful of format texts, so
  // the first few are converted once; a deque keeps every text where the writes point.
  constexpr std::size_t kRemembered = 32;
  // A deque does not move its existing elements when emplace_back adds to its end, so pointers
  // already placed in writes stay valid. A vector could reallocate and leave them dangling. The
  // string_view keys point into cells, which outlive this call.
  std::deque<std::pair<std::string_view, std::string>> keys;
  const auto stored_key = [&](const std::string& fmt) -> const std::string* {
    // Only the first 32 entries are searched. With 40 distinct texts, each of the last 8 is parsed
    // and appended again on every occurrence.
    const std::size_t seen = std::min(keys.size(), kRemembered);
    for (std::size_t i = 0; i < seen; ++i) {
      if (keys[i].first == fmt) return &keys[i].second;
    }
    keys.emplace_back(fmt, number_format_key(parse_number_format(fmt)));
    return &keys.back().second;
  };
  std::vector<NewCellWrite> writes;
  writes.reserve(cells.size());
  for (const auto& cell : cells) {
    // A cell without a format gets a null key pointer.
    writes.push_back({cell.col, cell.row, cell.raw, cell.fmt ? stored_key(*cell.fmt) : nullptr});
  }
  doc_write_new_cells(doc, index, writes);
}

// Empty input returns before the map lookup. A sheet whose cell map is not found gets no writes
// and reports nothing.
void doc_apply_cell_writes(Document& doc, std::size_t index, const std::vector<CellWrite>& cells) {
  if (cells.empty()) return;
  // Found once: an import writes tens of thousands of cells to one sheet.
  const auto map = doc_cells_map(doc, index);
  if (!map) return;
  for (const auto& cell : cells) {
    if (!cell.fmt) {
      doc_write_cell_at(doc, *map, cell.col, cell.row, cell.raw, nullptr);
      continue;
    }
    // Each format is parsed anew, with no cache. The pointer to this local is only valid for the
    // one doc_write_cell_at call.
    const NumberFormat format = parse_number_format(*cell.fmt);
    doc_write_cell_at(doc, *map, cell.col, cell.row, cell.raw, &format);
  }
}

}  // namespace quillo
