#pragma once
// The commands the shell offers about the current selection, built afresh on each request with
// their actions filled in, so invoking one applies exactly what was listed.

#include <optional>
#include <string>
#include <vector>

#include "app/projection.h"
#include "runtime/actions/action_spec.h"

namespace quillo {

class GridView;
class WorkbookProjection;

// The selected range of the active sheet and the commands that act on it.
struct SelectionRangeContext {
  std::string sheet_id;
  std::string selection_text;  // "B2" or "B2:D5": the bounding range of the selection
  std::vector<zarn::actions::ActionSpec>
      commands;  // without "go-to-cell" and "toggle-formula-view"
};

struct SelectionActions {
  std::vector<std::string> sheet_names;
  std::vector<ProjectedSheet> projected_sheets;
  std::vector<zarn::actions::ActionSpec> commands;
  std::optional<SelectionRangeContext>
      range_context;  // none when the active sheet is not projected
};

// The selection's commands, read afresh from the grid and the active sheet.
SelectionActions selection_actions(const GridView& grid, const WorkbookProjection& projection);

// True unless the command only makes sense from the palette as a whole ("go-to-cell",
// "toggle-formula-view").
bool is_palette_listed_action(std::string_view name);

}  // namespace quillo
