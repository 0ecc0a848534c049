#pragma once
// The context every dispatched action carries: what it does in words, the application it comes
// from and the resource it targets (addresses as in the resource tree).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "actions/action_types.h"
#include "runtime/actions/context.h"

namespace quillo {

// The source application of every action context; not the launch identifier.
inline constexpr std::string_view kActionSourceAppId = "dev.quillo.Actions";
inline constexpr std::string_view kActionSourceAppName = "Quillo";

// A label from the variant name alone ("Set cell"), the source application and no target.
zarn::actions::ActionContext action_context_for(std::string_view app_id,
                                                std::string_view display_name,
                                                const QuilloAction& action);

// The full context: the action's own label and its target resource.
zarn::actions::ActionContext describe_quillo_action(const QuilloAction& action);

zarn::actions::ActionTarget cell_action_target(std::string_view sheet_id, std::uint32_t col,
                                               std::uint32_t row);
zarn::actions::ActionTarget range_action_target(std::string_view sheet_id, std::size_t entries);

}  // namespace quillo
