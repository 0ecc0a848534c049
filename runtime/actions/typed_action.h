#pragma once
// The interface through which the framework holds a program's action value. Generic over the
// document type, so the framework needs no document library of its own.

#include <expected>
#include <string>

#include "runtime/actions/action_error.h"

namespace zarn::actions {

template <class Document>
class TypedAction {
 public:
  virtual ~TypedAction() = default;

  // Diagnostic text of the value; never shown to users.
  virtual std::string debug_text() const = 0;
  // Applies the action to the document: success, or an error after which nothing was written.
  virtual std::expected<void, ActionError> apply(Document& document) = 0;
  // True for actions that leave no trace on transports; the executor then publishes nothing.
  virtual bool is_transient() const = 0;
};

}  // namespace zarn::actions
