/*
 * Builds the command palette's entries from the flattened action tree and looks up a resource's
 * "edit" action. palette_entries reorders pointers to the actions so that "go-to-cell" leads,
 * drops the palette's own "commands" entry, and presets go-to-cell's argument text to the active
 * cell's name. find_edit_flat_action is a linear search over the same span.
 */
#include "app/palette_entries.h"

#include <algorithm>
#include <string>

namespace quillo {

using zarn::actions::FlatAction;
using zarn::ui::widget::command_palette::CommandArgument;
using zarn::ui::widget::command_palette::CommandEntry;

std::vector<CommandEntry> palette_entries(std::span<const FlatAction> flat,
                                          std::string_view active_cell_name) {
  // Pointers are reordered rather than the actions themselves, so the span is only read and each
  // action is converted once in the loop below.
  std::vector<const FlatAction*> order;
  order.reserve(flat.size());
  for (const auto& entry : flat) order.push_back(&entry);
  // Going to a cell is the palette's most frequent use; everything else keeps the tree's order.
  std::stable_partition(order.begin(), order.end(),
                        [](const FlatAction* entry) { return entry->name() == "go-to-cell"; });

  std::vector<CommandEntry> out;
  out.reserve(order.size());
  for (const FlatAction* flat_entry : order) {
    // Opening the palette from inside the palette would only reopen it.
    if (flat_entry->name() == "commands") continue;
    auto entry = CommandEntry::from_flat_action(*flat_entry);
    if (entry.id == "go-to-cell") {
      // An entry without an argument gets a default one so the cell name has somewhere to go; an
      // existing argument has only its text replaced.
      if (!entry.argument) entry.argument = CommandArgument{};
      entry.argument->text = std::string(active_cell_name);
    }
    out.push_back(std::move(entry));
  }
  return out;
}

std::optional<FlatAction> find_edit_flat_action(std::span<const FlatAction> flat,
                                                std::string_view address) {
  // When several actions match, find_if yields the first in span order, and the match is returned
  // by value, not as a pointer into the span.
  const auto found = std::ranges::find_if(flat, [address](const FlatAction& entry) {
    return entry.target.address == address && entry.name() == "edit";
  });
  if (found == flat.end()) return std::nullopt;
  return *found;
}

}  // namespace quillo
