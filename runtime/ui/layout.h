#pragma once
// The layout tree: nodes with a style, laid out at a definite size. Applications that draw
// themselves use one leaf and read its computed location and size.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/ui/geometry.h"

namespace zarn::ui::widget {
class Widget;
}

namespace zarn::ui::widget::layout {

struct NodeId {
  std::uint32_t value = 0;
  friend bool operator==(const NodeId&, const NodeId&) = default;
};

// A node fills its parent (the available size for the root) unless it is given a size.
struct Style {
  std::optional<double> width;
  std::optional<double> height;
};

struct WidgetLayoutError {
  enum class Kind { UnknownNode, InvalidSize, TooManyNodes };
  Kind kind = Kind::UnknownNode;
  std::uint32_t node = 0;
  double width = 0.0;
  double height = 0.0;
  // The error as a debugging aid, for messages.
  std::string debug() const;
};

inline constexpr std::size_t kMaxNodes = 1u << 20;

class LayoutTree {
 public:
  std::expected<NodeId, WidgetLayoutError> add_leaf(Style style = {});
  std::expected<NodeId, WidgetLayoutError> add_node(Style style, std::vector<NodeId> children);
  bool contains(NodeId node) const { return node.value < nodes_.size(); }
  std::size_t size() const { return nodes_.size(); }

  // Location relative to the parent, and size, of the last computation.
  Point location(NodeId node) const;
  Size size_of(NodeId node) const;

  std::expected<void, WidgetLayoutError> compute(NodeId root, Size available);

 private:
  struct Node {
    Style style;
    std::vector<NodeId> children;
    Point location;
    Size size;
  };
  void place(NodeId node, Size parent);
  std::vector<Node> nodes_;
};

// Lays the tree out at a definite size (in logical units).
std::expected<void, WidgetLayoutError> compute_widget_layout(LayoutTree& tree, NodeId root,
                                                             double width, double height);

// Which widget owns which node, for routing layout results back to widgets.
class BoundNodeMap {
 public:
  void bind(NodeId node, Widget* widget) { map_[node.value] = widget; }
  Widget* widget_at(NodeId node) const;
  // Forgets nodes the tree no longer has.
  void rebuild(const LayoutTree& tree);
  std::size_t size() const { return map_.size(); }

 private:
  std::unordered_map<std::uint32_t, Widget*> map_;
};

}  // namespace zarn::ui::widget::layout
