#pragma once
// The tree of resources a program offers: each with an address, a kind, a title, its actions and
// its child resources, in the order they were added (the order clients list them in).

#include <optional>
#include <string>
#include <vector>

#include "runtime/actions/action_spec.h"
#include "runtime/actions/context.h"

namespace zarn::actions {

struct Resource {
  std::string address;
  std::string kind;
  std::string title;
  std::vector<Resource> children;
  std::vector<ActionSpec> actions;
  std::optional<std::string> icon;  // left empty unless a client is given one

  Resource(std::string address_text, std::string kind_text, std::string title_text)
      : address(std::move(address_text)),
        kind(std::move(kind_text)),
        title(std::move(title_text)) {}

  Resource& with_action(ActionSpec action_spec);
  Resource& with_child(Resource child);

  ActionTarget target() const { return {address, kind, title}; }
};

// One action of the tree with the resource that offers it.
struct FlatAction {
  ActionTarget target;
  ActionSpec action;

  const std::string& name() const { return action.id(); }
};

// Every action of the trees, depth first: a resource's own actions before its children's.
std::vector<FlatAction> flatten(const std::vector<Resource>& roots);

}  // namespace zarn::actions
