#pragma once
// What an annotation card's button does once pressed.

#include "app/command_context.h"
#include "shell/annotation_command.h"

namespace quillo {

// A card button's command: jump, edit through the palette, reply, resolve or delete.
CommandOutcome handle_annotation_action(CommandContext& context, const AnnotationCommand& command);

}  // namespace quillo
