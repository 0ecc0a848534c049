/*
 * Names each operation kind for messages; a value outside the three kinds falls back to
 * "Document".
 */
#include "runtime/ui/operation.h"

namespace zarn::ui::operation {

std::string_view operation_kind_name(OperationKind kind) {
  switch (kind) {
    case OperationKind::Document:
      return "Document";
    case OperationKind::Effect:
      return "Effect";
    case OperationKind::View:
      return "View";
  }
  return "Document";
}

}  // namespace zarn::ui::operation
