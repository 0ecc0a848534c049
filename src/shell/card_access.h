#pragma once
// The annotation cards as assistive tools read them, one card per chart and per comment
// thread with its buttons, and the way back from a button's accessible id to its command.

#include <optional>
#include <span>
#include <string_view>

#include "doc/annotations.h"
#include "runtime/ui/a11y.h"
#include "shell/annotation_command.h"

namespace quillo {

// The "Comments and charts" group: the charts' cards, then the threads' cards.
zarn::ui::a11y::AccessNode annotation_cards_access_node(std::span<const ChartRecord> charts,
                                                        std::span<const CommentThread> threads);

// The command of the card button whose id is `id` ("quillo.annotation:{kind}:{id}:{verb}"),
// looked up in the current lists; none for any other id, a kind or verb not offered, or an
// annotation that is gone.
std::optional<AnnotationCommand> annotation_access_command(std::string_view id,
                                                           std::span<const ChartRecord> charts,
                                                           std::span<const CommentThread> threads);

}  // namespace quillo
