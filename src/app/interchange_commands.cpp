// The import and export menu commands: the file chooser for a job, unless another import or
// export is in the way.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/menu_commands.h"
#include "app/refusal.h"

namespace quillo {
namespace {

// The status names the refused command. The bare reason is also kept in outcome.refusal, for
// callers that read it apart from the status text.
CommandOutcome refused(std::string_view what, std::string reason) {
  CommandOutcome outcome = CommandOutcome::shown(refusal_status(what, reason));
  outcome.refusal = std::move(reason);
  return outcome;
}

CommandOutcome open_chooser(CommandContext& context, InterchangeDirection direction,
                            InterchangeFormat format, std::optional<std::string_view> sheet) {
  CommandOutcome outcome;
  outcome.status = context.interchange.open_chooser(direction, format, sheet);
  return outcome;
}

}  // namespace

// Either command is refused while interchange_refusal finds another operation, import or export in
// the way. An import opens the chooser with no sheet name.
CommandOutcome pick_import_file(CommandContext& context, InterchangeFormat format) {
  if (auto refusal = interchange_refusal(context.operations, context.interchange)) {
    return refused("Import", std::move(*refusal));
  }
  return open_chooser(context, InterchangeDirection::Import, format, std::nullopt);
}

CommandOutcome pick_export_destination(CommandContext& context, InterchangeFormat format) {
  if (auto refusal = interchange_refusal(context.operations, context.interchange)) {
    return refused("Export", std::move(*refusal));
  }
  const auto title = context.projection.active_sheet_title();
  std::optional<std::string_view> sheet;
  // The export chooser gets the active sheet's title when the projection has one.
  if (title) sheet = *title;
  return open_chooser(context, InterchangeDirection::Export, format, sheet);
}

}  // namespace quillo
