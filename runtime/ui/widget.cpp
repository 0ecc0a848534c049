#include "runtime/ui/widget.h"

#include <algorithm>

namespace zarn::ui::widget {

std::optional<layout::NodeId> Widget::build_layout(LayoutCtx& ctx) {
  auto node = ctx.tree.add_leaf();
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
  for_each_child([&all](Widget& child) {
    auto theirs = child.subtree_operation_namespaces();
    all.insert(theirs.begin(), theirs.end());
  });
  return all;
}

void Widget::damage_rects(std::vector<Rect>& out) const {
  if (needs_redraw()) out.push_back(bounds());
}

}  // namespace zarn::ui::widget
