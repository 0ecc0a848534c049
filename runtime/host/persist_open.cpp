/*
 * Hands a freshly made, empty crdt::Document to state::own_document and answers its result.
 */
#include "runtime/host/persist_open.h"

#include <memory>

#include "runtime/crdt/document.h"

namespace zarn::ui::persist {

std::expected<state::DocumentPtr, std::string> open() {
  return state::own_document(std::make_unique<crdt::Document>());
}

}  // namespace zarn::ui::persist
