#pragma once
// How the action executor reaches the workbook document: one commit per applied action, and a
// rollback of whatever a refused action left uncommitted.

#include <expected>
#include <string>

#include "runtime/actions/context.h"
#include "runtime/actions/executor.h"
#include "runtime/crdt/document.h"

namespace zarn::actions {

template <>
struct DocumentAccess<crdt::Document> {
  static std::expected<void, std::string> commit_pending(crdt::Document& document) {
    document.commit();
    return {};
  }
  // An action that wrote nothing (deleting the only sheet) makes no change.
  static std::expected<void, std::string> commit_change(crdt::Document& document,
                                                        const ActionContext&) {
    document.commit();
    return {};
  }
  static void roll_back(crdt::Document& document) { document.rollback(); }
  static std::vector<crdt::ChangeHash> heads(const crdt::Document& document) {
    return document.heads();
  }
};

}  // namespace zarn::actions
