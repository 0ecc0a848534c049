#pragma once
// Applying an action to the workbook document: every check first, then the writes. A refused
// action has written nothing.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "actions/action_types.h"
#include "actions/action_validation.h"
#include "runtime/crdt/document.h"

namespace quillo {

ActionCheck apply_quillo_action(const QuilloAction& action, zarn::crdt::Document& doc);

// The sheet's current position, or "sheet target no longer exists".
std::expected<std::size_t, zarn::actions::ActionError> check_sheet_target(
    const zarn::crdt::Document& doc, std::string_view sheet_id);

// The list position for a new or moved sheet, from its anchors.
std::expected<std::size_t, zarn::actions::ActionError> resolve_sheet_insert_position(
    const zarn::crdt::Document& doc, const std::optional<std::string>& before,
    const std::optional<std::string>& after, const std::optional<std::string>& moved);

// Each entry in order: its input (empty clears), then its format when it has one.
void doc_apply_cell_writes(zarn::crdt::Document& doc, std::size_t index,
                           const std::vector<CellWrite>& cells);

// doc_apply_cell_writes for the cells of a sheet just added, each cell once: one batch of
// writes.
void doc_write_imported_cells(zarn::crdt::Document& doc, std::size_t index,
                              const std::vector<CellWrite>& cells);

// The action object's third operation: no action is transient.
inline bool quillo_action_third_operation(const QuilloAction&) {
  return false;
}

}  // namespace quillo
