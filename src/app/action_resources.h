#pragma once
// The workbook's tree of action resources: the workbook with its own actions and the selection's
// commands, one resource per sheet, and under each sheet the selected range (active sheet only),
// its charts and its comment threads. Rebuilt from scratch on every request.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/selection_actions.h"
#include "runtime/actions/resource.h"
#include "runtime/crdt/document.h"

namespace quillo {

class QuilloApp;

std::string sheet_resource_id(std::string_view sheet_id);
std::string chart_resource_id(std::string_view sheet_id, std::string_view chart_id);
std::string comment_resource_id(std::string_view sheet_id, std::string_view comment_id);
std::string cell_resource_id(std::string_view sheet_id, std::uint32_t col, std::uint32_t row);

// (resource address, "open"): the "open" action of a sheet or cell resource.
std::pair<std::string, std::string> sheet_open_address(std::string_view sheet_id);
std::pair<std::string, std::string> cell_open_address(std::string_view sheet_id, std::uint32_t col,
                                                      std::uint32_t row);

// The workbook resource with the selection's commands and its own actions, without children.
zarn::actions::Resource build_workbook_resource(const SelectionActions& selection);
// Exactly one root: the workbook resource with its sheets beneath it.
std::vector<zarn::actions::Resource> build_resource_tree(const SelectionActions& selection,
                                                         const zarn::crdt::Document& doc);
zarn::actions::Resource cell_resource(std::string_view sheet_id, std::uint32_t col,
                                      std::uint32_t row);

std::vector<zarn::actions::Resource> root_action_resource(const QuilloApp& app,
                                                          const zarn::crdt::Document& doc);
// The workbook, a sheet, the selected range or a cell made on demand; nothing for any other
// address (charts and comment threads are reached through the tree only).
std::optional<zarn::actions::Resource> resolve_action_resource(const QuilloApp& app,
                                                               const zarn::crdt::Document& doc,
                                                               std::string_view address);

}  // namespace quillo
