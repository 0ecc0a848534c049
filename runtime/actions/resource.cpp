#include "runtime/actions/resource.h"

#include <iterator>
#include <utility>

namespace zarn::actions {

Resource& Resource::with_action(ActionSpec action_spec) {
  actions.push_back(std::move(action_spec));
  return *this;
}

Resource& Resource::with_child(Resource child) {
  children.push_back(std::move(child));
  return *this;
}

std::vector<FlatAction> flatten(const std::vector<Resource>& roots) {
  std::vector<FlatAction> out;
  // An explicit stack keeps deep trees off the call stack; pushed in reverse to keep the order.
  std::vector<const Resource*> stack;
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(&*it);
  while (!stack.empty()) {
    const Resource* resource = stack.back();
    stack.pop_back();
    for (const ActionSpec& action_spec : resource->actions)
      out.push_back({resource->target(), action_spec});
    for (auto it = resource->children.rbegin(); it != resource->children.rend(); ++it) {
      stack.push_back(&*it);
    }
  }
  return out;
}

}  // namespace zarn::actions
