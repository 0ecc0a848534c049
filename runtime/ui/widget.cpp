/*
 * Gives the default Widget behaviour that combines results over children through for_each_child.
 * The layout default adds a leaf bound to this widget. The subtree namespaces are the union of the
 * widget's own and every descendant's. Resource roots are the children's roots concatenated in
 * child order, and lookup walks them depth first. With the default for_each_child a widget has no
 * children, so it offers only its own namespaces and no roots.
 */
#include "runtime/ui/widget.h"

#include <algorithm>
#include <iterator>

namespace zarn::ui::widget {

std::optional<layout::NodeId> Widget::build_layout(LayoutCtx& ctx) {
  auto node = ctx.tree.add_leaf();
  // If the tree cannot add a leaf, the widget gets no node and is not bound.
  if (!node) return std::nullopt;
  ctx.nodes.bind(*node, this);
  return *node;
}

bool Widget::has_control_action_bindings() const {
  auto bindings = control_action_bindings();
  return std::any_of(bindings.begin(), bindings.end(),
                     [](const auto& b) { return b.action.has_value(); });
}

std::set<std::string> Widget::subtree_operation_namespaces() {
  auto own = handled_operation_namespaces();
  std::set<std::string> all(own.begin(), own.end());
  // The recursion nests once per level of the widget tree.
  for_each_child([&all](Widget& child) {
    auto theirs = child.subtree_operation_namespaces();
    all.insert(theirs.begin(), theirs.end());
  });
  return all;
}

std::vector<actions::Resource> Widget::root_resource(state::State& state) {
  std::vector<actions::Resource> roots;
  for_each_child([&](Widget& child) {
    // Each child's roots are moved over in child order.
    auto theirs = child.root_resource(state);
    roots.insert(roots.end(), std::make_move_iterator(theirs.begin()),
                 std::make_move_iterator(theirs.end()));
  });
  return roots;
}

std::optional<actions::Resource> Widget::resolve_resource(state::State& state,
                                                          std::string_view address) {
  std::vector<actions::Resource> roots = root_resource(state);
  // Depth first in listing order, on an explicit stack so deep trees cannot exhaust the call
  // stack; the first resource with the address wins.
  std::vector<const actions::Resource*> stack;
  // Pushing in reverse makes the first root pop first, which keeps listing order; children are
  // pushed the same way below.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(&*it);
  while (!stack.empty()) {
    const actions::Resource* resource = stack.back();
    stack.pop_back();
    // The roots vector stays unchanged during the walk, so the stored pointers remain valid; the
    // match is returned as a copy.
    if (resource->address == address) return *resource;
    for (auto it = resource->children.rbegin(); it != resource->children.rend(); ++it) {
      stack.push_back(&*it);
    }
  }
  return std::nullopt;
}

void Widget::damage_rects(std::vector<Rect>& out) const {
  // Damage is the whole bounds as one rectangle, whatever changed inside.
  if (needs_redraw()) out.push_back(bounds());
}

}  // namespace zarn::ui::widget
