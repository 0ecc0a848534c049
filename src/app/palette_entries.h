#pragma once
// What the command palette lists, taken from the flattened resource tree, and the lookup of a
// resource's "edit" action that annotation cards open the palette on.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "runtime/actions/resource.h"
#include "runtime/ui/command_palette.h"

namespace quillo {

// The palette's entries in tree order with "go-to-cell" moved to the front (its argument preset
// to `active_cell_name`) and the palette's own "commands" entry left out.
std::vector<zarn::ui::widget::command_palette::CommandEntry> palette_entries(
    std::span<const zarn::actions::FlatAction> flat, std::string_view active_cell_name);

// The first flat action offered by the resource at `address` (compared byte for byte) whose name
// is exactly "edit"; none when there is no such action.
std::optional<zarn::actions::FlatAction> find_edit_flat_action(
    std::span<const zarn::actions::FlatAction> flat, std::string_view address);

}  // namespace quillo
