/*
 * Builds a flat, append-only layout tree in which a node's children must already exist, and lays
 * it out by giving each node its styled size or else its parent's, at location zero relative to
 * that parent. add_node checks the node limit and the child ids, and compute checks the root and
 * the available size before the recursive place runs. BoundNodeMap maps node ids to widgets and,
 * on rebuild, drops ids that lie outside the tree.
 */
#include "runtime/ui/layout.h"

#include <cmath>

#include <fmt/format.h>

namespace zarn::ui::widget::layout {

// Formats each kind with the fields it uses: UnknownNode and TooManyNodes print the node field,
// and InvalidSize prints the rejected width and height; the doubled braces print literal braces.
std::string WidgetLayoutError::debug() const {
  switch (kind) {
    case Kind::UnknownNode:
      return fmt::format("UnknownNode({})", node);
    case Kind::InvalidSize:
      return fmt::format("InvalidSize {{ width: {}, height: {} }}", width, height);
    case Kind::TooManyNodes:
      return fmt::format("TooManyNodes({})", node);
  }
  // Reached only for a Kind value outside the three enumerators.
  return "Unknown";
}

std::expected<NodeId, WidgetLayoutError> LayoutTree::add_leaf(Style style) {
  return add_node(style, {});
}

std::expected<NodeId, WidgetLayoutError> LayoutTree::add_node(Style style,
                                                              std::vector<NodeId> children) {
  // Refuses once kMaxNodes (1,048,576) nodes exist; the error carries the current count in its
  // node field.
  if (nodes_.size() >= kMaxNodes) {
    return std::unexpected(WidgetLayoutError{WidgetLayoutError::Kind::TooManyNodes,
                                             static_cast<std::uint32_t>(nodes_.size())});
  }
  // Every child must already be in the tree, so a child's id is always lower than its parent's,
  // and place relies on that ordering to end.
  for (NodeId child : children) {
    if (!contains(child)) {
      return std::unexpected(WidgetLayoutError{WidgetLayoutError::Kind::UnknownNode, child.value});
    }
  }
  nodes_.push_back(Node{style, std::move(children), {}, {}});
  // The new id is the index it was pushed at, so ids run 0, 1, 2 and so on in creation order.
  return NodeId{static_cast<std::uint32_t>(nodes_.size() - 1)};
}

// An unknown id reads as a zero point rather than failing; size_of does the same.
Point LayoutTree::location(NodeId node) const {
  return contains(node) ? nodes_[node.value].location : Point{};
}

Size LayoutTree::size_of(NodeId node) const {
  return contains(node) ? nodes_[node.value].size : Size{};
}

void LayoutTree::place(NodeId node, Size parent) {
  Node& n = nodes_[node.value];
  // Example: a leaf with width 100 and no height, under a 300x200 parent, gets 100x200.
  n.size = {n.style.width.value_or(parent.width), n.style.height.value_or(parent.height)};
  n.location = {0.0, 0.0};
  // Children only ever have lower ids (they exist before their parent), so this ends.
  for (NodeId child : n.children) {
    if (child.value < node.value) place(child, nodes_[node.value].size);
  }
}

std::expected<void, WidgetLayoutError> LayoutTree::compute(NodeId root, Size available) {
  if (!contains(root)) {
    return std::unexpected(WidgetLayoutError{WidgetLayoutError::Kind::UnknownNode, root.value});
  }
  // Rejects NaN, infinities and negative sizes, but zero is allowed; width -1 gives InvalidSize
  // with the root id and both given values.
  auto valid = [](double v) { return std::isfinite(v) && v >= 0.0; };
  if (!valid(available.width) || !valid(available.height)) {
    return std::unexpected(WidgetLayoutError{WidgetLayoutError::Kind::InvalidSize, root.value,
                                             available.width, available.height});
  }
  // Only the subtree under root is updated; other nodes keep the results of their last
  // computation.
  place(root, available);
  return {};
}

std::expected<void, WidgetLayoutError> compute_widget_layout(LayoutTree& tree, NodeId root,
                                                             double width, double height) {
  return tree.compute(root, {width, height});
}

Widget* BoundNodeMap::widget_at(NodeId node) const {
  auto it = map_.find(node.value);
  return it == map_.end() ? nullptr : it->second;
}

void BoundNodeMap::rebuild(const LayoutTree& tree) {
  // Keeps only the ids below the tree's current size; a widget bound to id 5 survives a rebuild
  // against a six-node tree but not against a five-node one.
  std::erase_if(map_, [&](const auto& entry) { return !tree.contains(NodeId{entry.first}); });
}

}  // namespace zarn::ui::widget::layout
