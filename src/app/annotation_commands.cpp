// What an annotation card's button does once pressed.

#include <fmt/format.h>

#include <algorithm>

#include "actions/action_constructors.h"
#include "actions/action_validation.h"
#include "app/action_resources.h"
#include "app/annotation_commands.h"
#include "app/command_palette_commands.h"
#include "app/refusal.h"
#include "doc/doc_charts.h"
#include "doc/doc_sheets.h"
#include "model/cell_address.h"

namespace quillo {

namespace {

// Combines the lambdas below into one visitor with an overload for each annotation command type,
// for std::visit.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Spelled out for compilers without deduction for aggregates (clang before 17).
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// A chart gone from the sheet `sheet_id` names; a sheet that is gone is left to the action's
// own refusal.
bool chart_is_gone(const zarn::crdt::Document& doc, std::string_view sheet_id,
                   std::string_view chart_id) {
  // A sheet the document no longer knows gives false, so the delete action itself refuses it.
  const auto tab = doc_resolve_sheet_identity(doc, sheet_id);
  if (!tab) return false;
  const auto charts = doc_read_charts(doc, *tab);
  return std::ranges::find(charts, chart_id, &ChartRecord::id) == charts.end();
}

}  // namespace

// Every command targets the active sheet. Each arm reports through `show`, which keeps only the
// last status set, and answers whether to refresh; the refresh runs once, after the visit.
CommandOutcome handle_annotation_action(CommandContext& context, const AnnotationCommand& command) {
  const WorkbookProjection& projection = context.projection;
  const std::size_t sheet = projection.active_sheet();
  const std::string sheet_id = projection.projected_sheet_id_at(sheet);
  std::optional<std::string> status;
  auto show = [&](std::string text) { status = std::move(text); };
  // Sends an action through the context and shows its error on refusal; true when the action was
  // accepted.
  auto dispatch = [&](const QuilloAction& action, std::string_view what) {
    auto done = context.dispatch(action, what);
    if (!done) show(std::move(done.error()));
    return done.has_value();
  };
  // Each arm answers whether the document may have changed.
  const bool changed = std::visit(
      Overloaded{
          [&](const annotation::Open& open) {
            // A jump is a move of the active cell: an open edit is written first.
            if (auto committed = context.commit_open_edit(); !committed) {
              show(std::move(committed.error()));
              // The move is abandoned and no refresh runs, since the refused edit's status already
              // explains it.
              return false;
            }
            context.grid.select_cell(open.col, open.row);
            show(fmt::format("Opened {}", format_cell_address(open.col, open.row)));
            return true;
          },
          [&](const annotation::EditChart& edit) {
            // The chart is looked up in the projection, not the document, so only a chart the
            // current projection holds can be edited.
            const auto& charts = projection.charts();
            const auto chart = std::ranges::find(charts, edit.chart_id, &ChartRecord::id);
            if (chart == charts.end()) {
              show("Chart no longer exists");
              return false;
            }
            // Any kind other than Line is shown as "column".
            const std::string current = fmt::format(
                "{} | {} | {}:{}", chart->title, chart->kind == ChartKind::Line ? "line" : "column",
                format_cell_address(chart->c0, chart->r0),
                format_cell_address(chart->c1, chart->r1));
            // True is returned whether or not the prompt opened, so a refresh follows in both
            // cases.
            show(prompt_resource_edit(context, chart_resource_id(sheet_id, edit.chart_id), current)
                     ? "Edit chart: title | type | source range"
                     : "Chart editor is no longer available");
            return true;
          },
          [&](const annotation::DeleteChart& del) {
            // The document takes the deletion of a chart that is already gone as done, so
            // the chart is looked up first: a gone chart is refused, never reported deleted.
            if (chart_is_gone(context.doc, sheet_id, del.chart_id)) {
              // True is still returned, so the refresh after the visit brings the projection in
              // line with the document.
              show(refusal_status("Delete chart", RefusalReason::ChartGone));
              return true;
            }
            if (dispatch(action::DeleteChart{sheet, sheet_id, del.chart_id}, "Delete chart")) {
              show("Deleted chart");
            }
            return true;
          },
          [&](const annotation::ReplyToComment& reply) {
            // The reply's author and text are fixed.
            if (dispatch(new_reply_comment_action(sheet, sheet_id, reply.comment_id, "You",
                                                  "Thanks — noted."),
                         "Reply")) {
              show("Replied to comment");
            }
            return true;
          },
          [&](const annotation::EditComment& edit) {
            const auto& comments = projection.comments();
            const auto thread = std::ranges::find(comments, edit.comment_id, &CommentThread::id);
            if (thread == comments.end()) {
              show("Comment no longer exists");
              return false;
            }
            show(prompt_resource_edit(context, comment_resource_id(sheet_id, edit.comment_id),
                                      thread->body)
                     ? "Editing comment"
                     : "Comment editor is no longer available");
            return true;
          },
          [&](const annotation::SetCommentResolved& set) {
            // The same flag chooses the action's label here and the success status below.
            const std::string_view what = set.resolved ? "Resolve comment" : "Reopen comment";
            if (dispatch(action::SetCommentResolved{sheet, sheet_id, set.comment_id, set.resolved},
                         what)) {
              show(set.resolved ? "Resolved comment" : "Reopened comment");
            }
            return true;
          },
          [&](const annotation::DeleteComment& del) {
            if (dispatch(action::DeleteComment{sheet, sheet_id, del.comment_id},
                         "Delete comment")) {
              show("Deleted comment");
            }
            return true;
          },
      },
      command);
  // A refused dispatch still answers true in the arms above, so a refresh runs for it too.
  if (changed) context.refresh();
  return CommandOutcome{.status = std::move(status)};
}

}  // namespace quillo
