// What an annotation card's button does once pressed.

#include <fmt/format.h>

#include <algorithm>

#include "actions/action_constructors.h"
#include "actions/action_validation.h"
#include "app/action_resources.h"
#include "app/app.h"
#include "app/palette_entries.h"
#include "app/refusal.h"
#include "doc/doc_charts.h"
#include "doc/doc_sheets.h"
#include "model/cell_address.h"

namespace quillo {

namespace {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

// A chart gone from the sheet `sheet_id` names; a sheet that is gone is left to the action's
// own refusal.
bool chart_is_gone(const zarn::crdt::Document& doc, std::string_view sheet_id,
                   std::string_view chart_id) {
  const auto tab = doc_resolve_sheet_identity(doc, sheet_id);
  if (!tab) return false;
  const auto charts = doc_read_charts(doc, *tab);
  return std::ranges::find(charts, chart_id, &ChartRecord::id) == charts.end();
}

}  // namespace

bool QuilloApp::prompt_annotation_edit(Document& doc, std::string_view address,
                                       std::string preset) {
  const auto flat = zarn::actions::flatten(build_resource_tree(selection_actions(), doc));
  const auto entry = find_edit_flat_action(flat, address);
  if (!entry) return false;
  popups_.close_all();
  palette.open_action_argument(
      zarn::ui::widget::command_palette::CommandEntry::from_flat_action(*entry), std::move(preset));
  redraw_requested_ = true;
  return true;
}

void QuilloApp::handle_annotation_action(Document& doc, const AnnotationCommand& command) {
  const std::size_t sheet = projection_.active_sheet();
  const std::string sheet_id = projection_.projected_sheet_id_at(sheet);
  redraw_requested_ = true;
  // Each arm answers whether the document may have changed.
  const bool changed = std::visit(
      Overloaded{
          [&](const annotation::Open& open) {
            // A jump is a move of the active cell: an open edit is written first.
            if (!commit_open_edit(doc)) return false;
            grid.select_cell(open.col, open.row);
            status_.show(fmt::format("Opened {}", format_cell_address(open.col, open.row)));
            return true;
          },
          [&](const annotation::EditChart& edit) {
            const auto& charts = projection_.charts();
            const auto chart = std::ranges::find(charts, edit.chart_id, &ChartRecord::id);
            if (chart == charts.end()) {
              status_.show("Chart no longer exists");
              return false;
            }
            const std::string current = fmt::format(
                "{} | {} | {}:{}", chart->title, chart->kind == ChartKind::Line ? "line" : "column",
                format_cell_address(chart->c0, chart->r0),
                format_cell_address(chart->c1, chart->r1));
            status_.show(
                prompt_annotation_edit(doc, chart_resource_id(sheet_id, edit.chart_id), current)
                    ? "Edit chart: title | type | source range"
                    : "Chart editor is no longer available");
            return true;
          },
          [&](const annotation::DeleteChart& del) {
            // The document takes the deletion of a chart that is already gone as done, so
            // the chart is looked up first: a gone chart is refused, never reported deleted.
            if (chart_is_gone(doc, sheet_id, del.chart_id)) {
              status_.show(refusal_status("Delete chart", RefusalReason::ChartGone));
              return true;
            }
            if (dispatch_or_refuse(doc, action::DeleteChart{sheet, sheet_id, del.chart_id},
                                   "Delete chart")) {
              status_.show("Deleted chart");
            }
            return true;
          },
          [&](const annotation::ReplyToComment& reply) {
            if (dispatch_or_refuse(doc,
                                   new_reply_comment_action(sheet, sheet_id, reply.comment_id,
                                                            "You", "Thanks — noted."),
                                   "Reply")) {
              status_.show("Replied to comment");
            }
            return true;
          },
          [&](const annotation::EditComment& edit) {
            const auto& comments = projection_.comments();
            const auto thread = std::ranges::find(comments, edit.comment_id, &CommentThread::id);
            if (thread == comments.end()) {
              status_.show("Comment no longer exists");
              return false;
            }
            status_.show(prompt_annotation_edit(doc, comment_resource_id(sheet_id, edit.comment_id),
                                                thread->body)
                             ? "Editing comment"
                             : "Comment editor is no longer available");
            return true;
          },
          [&](const annotation::SetCommentResolved& set) {
            const std::string_view what = set.resolved ? "Resolve comment" : "Reopen comment";
            if (dispatch_or_refuse(
                    doc, action::SetCommentResolved{sheet, sheet_id, set.comment_id, set.resolved},
                    what)) {
              status_.show(set.resolved ? "Resolved comment" : "Reopened comment");
            }
            return true;
          },
          [&](const annotation::DeleteComment& del) {
            if (dispatch_or_refuse(doc, action::DeleteComment{sheet, sheet_id, del.comment_id},
                                   "Delete comment")) {
              status_.show("Deleted comment");
            }
            return true;
          },
      },
      command);
  if (changed) refresh_after_change(doc);
}

}  // namespace quillo
