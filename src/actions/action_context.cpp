/*
 * Builds the ActionContext that describes a QuilloAction to the action framework.
 * action_context_for sets a humanized form of the variant name and the source application.
 * describe_quillo_action then adds a label and a target from describe, which visits the action's
 * variant. Each target holds an address string of the form "quillo.<kind>:<sheet id>:...", with
 * zero-based positions, then the kind, then a title for display.
 */
#include "actions/action_context.h"

#include <fmt/format.h>

#include <string>
#include <utility>

#include "actions/action_json.h"
#include "model/cell_address.h"

namespace quillo {
namespace {

using zarn::actions::ActionContext;
using zarn::actions::ActionTarget;

// Merges the lambdas passed to describe into one visitor with an overloaded call operator for
// std::visit.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
// Deduction guide, so Overload{...} takes its lambda types from the arguments.
template <class... F>
Overload(F...) -> Overload<F...>;

struct Described {
  std::string label;
  ActionTarget target;
};

// The workbook has a single fixed address, the same text as its kind.
ActionTarget workbook_target(std::string title) {
  return {"quillo.workbook", "quillo.workbook", std::move(title)};
}

ActionTarget sheet_target(std::string_view sheet_id, std::string title) {
  return {fmt::format("quillo.sheet:{}", sheet_id), "quillo.sheet", std::move(title)};
}

// Positions are 0-based in addresses and 1-based in titles; 64 bits keep the last row's title.
ActionTarget row_target(std::string_view sheet_id, std::uint32_t at) {
  // For at 4, the address is "quillo.row:S:4" and the title is "Row 5".
  return {fmt::format("quillo.row:{}:{}", sheet_id, at), "quillo.row",
          fmt::format("Row {}", static_cast<std::uint64_t>(at) + 1)};
}

ActionTarget column_target(std::string_view sheet_id, std::uint32_t at) {
  // The title is the column's letters rather than a number, while the address keeps the index.
  return {fmt::format("quillo.column:{}:{}", sheet_id, at), "quillo.column", column_letters(at)};
}

ActionTarget chart_target(std::string_view sheet_id, std::string_view chart_id, std::string title) {
  return {fmt::format("quillo.chart:{}:{}", sheet_id, chart_id), "quillo.chart", std::move(title)};
}

ActionTarget comment_target(std::string_view sheet_id, std::string_view comment_id,
                            std::string title) {
  return {fmt::format("quillo.comment:{}:{}", sheet_id, comment_id), "quillo.comment",
          std::move(title)};
}

// Actions that create a sheet target new_sheet_id, including DuplicateSheet, which targets the
// copy. Actions that do not carry a name get fixed titles such as "Sheet" or "Comment thread".
Described describe(const QuilloAction& action) {
  using namespace action;
  return std::visit(
      Overload{
          [](const ImportSheets& a) -> Described {
            // The title counts sheets, not cells.
            return {"Import workbook",
                    workbook_target(fmt::format("{} imported sheet(s)", a.sheets.size()))};
          },
          [](const SetCell& a) -> Described {
            return {"Edit cell", cell_action_target(a.sheet_id, a.col, a.row)};
          },
          [](const SetFormat& a) -> Described {
            return {"Format cell", cell_action_target(a.sheet_id, a.col, a.row)};
          },
          [](const SetCells& a) -> Described {
            return {"Edit range", range_action_target(a.sheet_id, a.cells.size())};
          },
          [](const SetFormats& a) -> Described {
            return {"Format range", range_action_target(a.sheet_id, a.cells.size())};
          },
          [](const AddSheet& a) -> Described {
            return {"Add sheet", sheet_target(a.new_sheet_id, a.name)};
          },
          [](const InsertSheet& a) -> Described {
            return {"Insert sheet", sheet_target(a.new_sheet_id, a.name)};
          },
          [](const DeleteSheet& a) -> Described {
            return {"Delete sheet", sheet_target(a.sheet_id, "Sheet")};
          },
          [](const RenameSheet& a) -> Described {
            return {"Rename sheet", sheet_target(a.sheet_id, a.name)};
          },
          [](const MoveSheet& a) -> Described {
            return {"Move sheet", sheet_target(a.sheet_id, "Sheet")};
          },
          [](const DuplicateSheet& a) -> Described {
            return {"Duplicate sheet", sheet_target(a.new_sheet_id, "Sheet")};
          },
          [](const SetSheetColor& a) -> Described {
            return {"Change sheet color", sheet_target(a.sheet_id, "Sheet")};
          },
          [](const InsertRow& a) -> Described {
            return {"Insert row", row_target(a.sheet_id, a.at)};
          },
          [](const DeleteRow& a) -> Described {
            return {"Delete row", row_target(a.sheet_id, a.at)};
          },
          [](const InsertColumn& a) -> Described {
            return {"Insert column", column_target(a.sheet_id, a.at)};
          },
          [](const DeleteColumn& a) -> Described {
            return {"Delete column", column_target(a.sheet_id, a.at)};
          },
          [](const SetDocSettings&) -> Described {
            return {"Update workbook settings", workbook_target("Workbook")};
          },
          [](const PutChart& a) -> Described {
            return {"Update chart", chart_target(a.sheet_id, a.chart_id, a.title)};
          },
          [](const DeleteChart& a) -> Described {
            return {"Delete chart", chart_target(a.sheet_id, a.chart_id, "Chart")};
          },
          [](const PutComment& a) -> Described {
            return {"Add comment",
                    comment_target(a.sheet_id, a.comment_id, format_cell_address(a.c0, a.r0))};
          },
          [](const ReplyComment& a) -> Described {
            return {"Reply to comment", comment_target(a.sheet_id, a.comment_id, "Comment thread")};
          },
          [](const EditComment& a) -> Described {
            return {"Edit comment", comment_target(a.sheet_id, a.comment_id, "Comment thread")};
          },
          [](const DeleteComment& a) -> Described {
            return {"Delete comment", comment_target(a.sheet_id, a.comment_id, "Comment thread")};
          },
          [](const SetCommentResolved& a) -> Described {
            // The label is chosen by the flag: true resolves, false reopens.
            return {a.resolved ? "Resolve comment" : "Reopen comment",
                    comment_target(a.sheet_id, a.comment_id, "Comment thread")};
          },
      },
      action.value);
}

}  // namespace

ActionTarget cell_action_target(std::string_view sheet_id, std::uint32_t col, std::uint32_t row) {
  // Column 1, row 2 on sheet "S" gives the address "quillo.cell:S:1:2".
  return {fmt::format("quillo.cell:{}:{}:{}", sheet_id, col, row), "quillo.cell",
          format_cell_address(col, row)};
}

ActionTarget range_action_target(std::string_view sheet_id, std::size_t entries) {
  // The address carries only the sheet id, so every range edit on a sheet shares one address. The
  // title counts the entries given.
  return {fmt::format("quillo.range:{}", sheet_id), "quillo.range",
          fmt::format("{} cells", entries)};
}

ActionContext action_context_for(std::string_view app_id, std::string_view display_name,
                                 const QuilloAction& action) {
  // The variant's name, as its JSON form leads with it (without building that form, which for
  // an import holds every cell).
  ActionContext context(zarn::actions::humanize_identifier(action.variant_name()));
  // The source application is recorded from the arguments as given.
  context.with_source_application(std::string(app_id), std::string(display_name));
  return context;
}

ActionContext describe_quillo_action(const QuilloAction& action) {
  // The context starts from the fixed source constants, then describe's label and target replace
  // the defaults.
  ActionContext context = action_context_for(kActionSourceAppId, kActionSourceAppName, action);
  Described described = describe(action);
  context.label = std::move(described.label);
  context.with_target(std::move(described.target));
  return context;
}

}  // namespace quillo
