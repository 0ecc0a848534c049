#pragma once
// Diagnostic text of actions and operations: the variant or record name, then every field by
// name in declaration order. For messages of fatal stops and test failures only.

#include <string>

#include "actions/action_types.h"

namespace quillo {

std::string debug_text(const QuilloAction& action);
std::string debug_text(const QuilloOperation& operation);
std::string debug_text(const CellWrite& write);
std::string debug_text(const FormatWrite& write);
std::string debug_text(const ImportedSheet& sheet);

}  // namespace quillo
