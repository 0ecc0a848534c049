/*
 * Checks the context each workbook action is described with: a label, a target made of a key, a
 * kind and a display text, and a source. describe_quillo_action is driven by a table with one row
 * per action variant, and action_context_for shows the generic form built from a variant name and
 * an explicit source.
 */
#include <gtest/gtest.h>

#include "actions/action_context.h"

namespace quillo {
namespace {

using zarn::actions::ActionTarget;

TEST(ActionContext, EveryVariantHasItsLabelAndTarget) {
  struct Row {
    QuilloAction action;
    const char* label;
    ActionTarget target;
  };
  // Twelve default cell writes give the range target its "12 cells" display.
  const std::vector<CellWrite> twelve(12);
  // Each target is key, kind and display text. Cells show A1 notation, so column 2, row 9 is C10.
  // Rows show one-based numbers, so row 4294967295 shows as 4294967296 without wrapping. Columns
  // show letters: 26 is AA and 16383 is XFD. Actions that carry no name show "Sheet", "Chart" or
  // "Comment thread", and a duplicate targets the new sheet's identity.
  const Row rows[] = {
      {action::ImportSheets{{{"A", "I", {}}, {"B", "J", {}}}},
       "Import workbook",
       {"quillo.workbook", "quillo.workbook", "2 imported sheet(s)"}},
      {action::SetCell{0, "S", 2, 9, "x", std::nullopt},
       "Edit cell",
       {"quillo.cell:S:2:9", "quillo.cell", "C10"}},
      {action::SetFormat{0, "S", 0, 0, "text"},
       "Format cell",
       {"quillo.cell:S:0:0", "quillo.cell", "A1"}},
      {action::SetCells{0, "S", twelve},
       "Edit range",
       {"quillo.range:S", "quillo.range", "12 cells"}},
      {action::SetFormats{0, "S", {}},
       "Format range",
       {"quillo.range:S", "quillo.range", "0 cells"}},
      {action::AddSheet{"Budget", "N"}, "Add sheet", {"quillo.sheet:N", "quillo.sheet", "Budget"}},
      {action::InsertSheet{1, std::nullopt, "A", "Q2", "N"},
       "Insert sheet",
       {"quillo.sheet:N", "quillo.sheet", "Q2"}},
      {action::DeleteSheet{0, "S"}, "Delete sheet", {"quillo.sheet:S", "quillo.sheet", "Sheet"}},
      {action::RenameSheet{0, "S", "New"},
       "Rename sheet",
       {"quillo.sheet:S", "quillo.sheet", "New"}},
      {action::MoveSheet{0, "S", 1, std::nullopt, std::nullopt},
       "Move sheet",
       {"quillo.sheet:S", "quillo.sheet", "Sheet"}},
      {action::DuplicateSheet{0, "S", "N"},
       "Duplicate sheet",
       {"quillo.sheet:N", "quillo.sheet", "Sheet"}},
      {action::SetSheetColor{0, "S", std::nullopt},
       "Change sheet color",
       {"quillo.sheet:S", "quillo.sheet", "Sheet"}},
      {action::InsertRow{0, "S", 4}, "Insert row", {"quillo.row:S:4", "quillo.row", "Row 5"}},
      {action::DeleteRow{0, "S", 4294967295u},
       "Delete row",
       {"quillo.row:S:4294967295", "quillo.row", "Row 4294967296"}},
      {action::InsertColumn{0, "S", 26},
       "Insert column",
       {"quillo.column:S:26", "quillo.column", "AA"}},
      {action::DeleteColumn{0, "S", 16383},
       "Delete column",
       {"quillo.column:S:16383", "quillo.column", "XFD"}},
      {action::SetDocSettings{},
       "Update workbook settings",
       {"quillo.workbook", "quillo.workbook", "Workbook"}},
      {action::PutChart{0, "S", "K", "Sales", "line", 0, 0, 1, 1},
       "Update chart",
       {"quillo.chart:S:K", "quillo.chart", "Sales"}},
      {action::DeleteChart{0, "S", "K"},
       "Delete chart",
       {"quillo.chart:S:K", "quillo.chart", "Chart"}},
      {action::PutComment{0, "S", "M", 1, 4, 2, 5, "You", "b"},
       "Add comment",
       {"quillo.comment:S:M", "quillo.comment", "B5"}},
      {action::ReplyComment{0, "S", "M", "R", "You", "b"},
       "Reply to comment",
       {"quillo.comment:S:M", "quillo.comment", "Comment thread"}},
      {action::EditComment{0, "S", "M", "b"},
       "Edit comment",
       {"quillo.comment:S:M", "quillo.comment", "Comment thread"}},
      {action::DeleteComment{0, "S", "M"},
       "Delete comment",
       {"quillo.comment:S:M", "quillo.comment", "Comment thread"}},
      {action::SetCommentResolved{0, "S", "M", true},
       "Resolve comment",
       {"quillo.comment:S:M", "quillo.comment", "Comment thread"}},
      {action::SetCommentResolved{0, "S", "M", false},
       "Reopen comment",
       {"quillo.comment:S:M", "quillo.comment", "Comment thread"}},
  };
  // Every row must yield a target and the same Quillo source, and a failure prints the variant
  // name so the row can be found.
  for (const Row& row : rows) {
    const auto context = describe_quillo_action(row.action);
    EXPECT_EQ(context.label, row.label) << row.action.variant_name();
    ASSERT_TRUE(context.target.has_value());
    EXPECT_EQ(*context.target, row.target) << row.action.variant_name();
    ASSERT_TRUE(context.source.has_value());
    EXPECT_EQ(context.source->display_name, "Quillo");
    EXPECT_EQ(context.source->id, kActionSourceAppId);
  }
}

TEST(ActionContext, StartsFromTheHumanisedVariantNameWithoutTarget) {
  // The generic context turns the variant name into words, so SetCommentResolved becomes "Set
  // comment resolved". It carries no target and takes the caller's source id.
  const auto context =
      action_context_for("org.example", "Example", action::SetCommentResolved{0, "S", "M", true});
  EXPECT_EQ(context.label, "Set comment resolved");
  EXPECT_FALSE(context.target.has_value());
  EXPECT_EQ(context.source->id, "org.example");
  // Labels never depend on encodable text: invalid UTF-8 in a field does not matter here.
  EXPECT_EQ(action_context_for("a", "b", action::RenameSheet{0, "S", "\xFF"}).label,
            "Rename sheet");
}

}  // namespace
}  // namespace quillo
