/*
 * Builds the accessible tree of annotation cards and maps a button's accessible id back to its
 * command. Each button's id is the annotation prefix, the kind, the annotation's id and a verb.
 * annotation_access_command splits an id into those parts and looks the annotation up again in the
 * lists it is given, so a button whose chart or thread has gone yields nothing. The verbs
 * chart_card and comment_card write are the ones chart_command and comment_command accept; a new
 * button needs its verb in both places.
 */
#include "shell/card_access.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "model/cell_address.h"
#include "shell/access_ids.h"

namespace quillo {
namespace {

using zarn::ui::a11y::AccessNode;
using zarn::ui::a11y::Role;

// The id is the card's base and the verb joined by a colon, e.g. base "quillo.annotation:chart:c1"
// and verb "edit" give "quillo.annotation:chart:c1:edit".
AccessNode card_button(std::string name, std::string_view base, std::string_view verb) {
  AccessNode button(Role::Button, std::move(name));
  button.set_id(fmt::format("{}:{}", base, verb));
  button.focusable = true;
  return button;
}

std::string range_text(std::uint32_t c0, std::uint32_t r0, std::uint32_t c1, std::uint32_t r1) {
  return fmt::format("{}:{}", format_cell_address(c0, r0), format_cell_address(c1, r1));
}

AccessNode chart_card(const ChartRecord& chart) {
  const std::string range = range_text(chart.c0, chart.r0, chart.c1, chart.r1);
  AccessNode card(Role::ListItem, fmt::format("{} chart", chart.title));
  card.description = fmt::format("{}; open, edit, or delete from the chart card", range);
  // The kind written here, "chart", must match the kind that annotation_access_command tests for.
  const std::string base = fmt::format("{}chart:{}", access_id::kAnnotationPrefix, chart.id);
  AccessNode edit = card_button("Edit chart", base, "edit");
  // Any kind other than Line is read out as "column".
  edit.description = fmt::format("Current value: {} | {} | {}", chart.title,
                                 chart.kind == ChartKind::Line ? "line" : "column", range);
  std::vector<AccessNode> buttons;
  buttons.push_back(card_button("Open chart range", base, "open"));
  buttons.push_back(std::move(edit));
  buttons.push_back(card_button("Delete chart", base, "delete"));
  return std::move(card).with_children(std::move(buttons));
}

AccessNode comment_card(const CommentThread& thread) {
  AccessNode card(Role::ListItem, fmt::format("Comment by {}", thread.author));
  card.description = fmt::format("{}; {} replies; {}", thread.body, thread.replies.size(),
                                 thread.resolved ? "resolved" : "open");
  const std::string base = fmt::format("{}comment:{}", access_id::kAnnotationPrefix, thread.id);
  AccessNode edit = card_button("Edit comment", base, "edit");
  edit.value = thread.body;
  std::vector<AccessNode> buttons;
  buttons.push_back(card_button("Reply to comment", base, "reply"));
  buttons.push_back(std::move(edit));
  buttons.push_back(card_button("Open comment anchor", base, "open"));
  buttons.push_back(card_button("Delete comment", base, "delete"));
  // The name follows the thread's current state, while the verb stays "toggle" either way.
  buttons.push_back(
      card_button(thread.resolved ? "Reopen comment" : "Resolve comment", base, "toggle"));
  return std::move(card).with_children(std::move(buttons));
}

// "{kind}:{id}:{verb}": exactly three parts.
std::optional<std::array<std::string_view, 3>> split_three(std::string_view text) {
  std::array<std::string_view, 3> parts;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::size_t colon = text.find(':');
    const bool last = i + 1 == parts.size();
    // Each of the first two parts must end at a colon and the last must have none: "chart:c1:edit"
    // splits in three, while "chart:c1" and "chart:c1:edit:x" give none.
    if (last != (colon == std::string_view::npos)) return std::nullopt;
    parts[i] = text.substr(0, colon);
    // The last part is never cut, so it holds the whole rest of the text.
    if (!last) text.remove_prefix(colon + 1);
  }
  return parts;
}

std::optional<AnnotationCommand> chart_command(std::string_view id, std::string_view verb,
                                               std::span<const ChartRecord> charts) {
  // The first chart with this id is used; a missing chart or an unknown verb gives none.
  const auto chart = std::ranges::find(charts, id, &ChartRecord::id);
  if (chart == charts.end()) return std::nullopt;
  if (verb == "open") return annotation::Open{chart->c0, chart->r0};
  if (verb == "edit") return annotation::EditChart{chart->id};
  if (verb == "delete") return annotation::DeleteChart{chart->id};
  return std::nullopt;
}

std::optional<AnnotationCommand> comment_command(std::string_view id, std::string_view verb,
                                                 std::span<const CommentThread> threads) {
  const auto thread = std::ranges::find(threads, id, &CommentThread::id);
  if (thread == threads.end()) return std::nullopt;
  if (verb == "open") return annotation::Open{thread->c0, thread->r0};
  if (verb == "reply") return annotation::ReplyToComment{thread->id};
  if (verb == "edit") return annotation::EditComment{thread->id};
  if (verb == "delete") return annotation::DeleteComment{thread->id};
  // The state to set is the opposite of the thread's state at the time of the lookup, not at the
  // time the card was drawn.
  if (verb == "toggle") return annotation::SetCommentResolved{thread->id, !thread->resolved};
  return std::nullopt;
}

}  // namespace

AccessNode annotation_cards_access_node(std::span<const ChartRecord> charts,
                                        std::span<const CommentThread> threads) {
  std::vector<AccessNode> cards;
  // Charts come before threads, each in the order of its span.
  cards.reserve(charts.size() + threads.size());
  for (const ChartRecord& chart : charts) cards.push_back(chart_card(chart));
  for (const CommentThread& thread : threads) cards.push_back(comment_card(thread));
  return AccessNode(Role::List, "Comments and charts").with_children(std::move(cards));
}

std::optional<AnnotationCommand> annotation_access_command(std::string_view id,
                                                           std::span<const ChartRecord> charts,
                                                           std::span<const CommentThread> threads) {
  // Other ids, such as the toolbar's, give none here.
  if (!id.starts_with(access_id::kAnnotationPrefix)) return std::nullopt;
  const auto parts = split_three(id.substr(access_id::kAnnotationPrefix.size()));
  if (!parts) return std::nullopt;
  const auto [kind, annotation_id, verb] = *parts;
  // Kinds are compared exactly, so "Chart" gives none.
  if (kind == "chart") return chart_command(annotation_id, verb, charts);
  if (kind == "comment") return comment_command(annotation_id, verb, threads);
  return std::nullopt;
}

}  // namespace quillo
