/*
 * The toolkit-facing operations of QuilloApp: it builds its parts, takes its bounds from the
 * layout tree, and reports redraw needs and damage back. Redraws are tracked through
 * redraw_requested_ and the grid's own flag, and clear_redraw_flags resets both after a frame.
 * Palette key bindings are offered only while the palette is open.
 */
#include "app/app.h"

#include <utility>

#include "model/conventions.h"
#include "runtime/actions/fatal.h"

namespace quillo {

namespace widget = zarn::ui::widget;

// The palette starts with no entries and the search catalogue is built from an empty list.
QuilloApp::QuilloApp()
    : grid_(init_grid()),
      palette_(std::vector<widget::command_palette::CommandEntry>{}),
      search_(build_search_catalog({})),
      metrics_(default_ui_metrics()) {}

std::optional<widget::layout::NodeId> QuilloApp::build_layout(widget::LayoutCtx& ctx) {
  // The grid's zoom follows the toolkit's scale on each layout pass.
  scale_ = static_cast<double>(ctx.scale);
  grid_.geometry().set_zoom(scale_);
  auto node = ctx.tree.add_leaf();
  // A failure to get a leaf stops the program, so the node is always present below.
  if (!node) zarn::actions::fatal_stop("the layout tree takes the application's leaf");
  ctx.nodes.bind(*node, this);
  return *node;
}

void QuilloApp::layout_node(zarn::ui::Point parent_origin, widget::layout::NodeId node,
                            const widget::layout::LayoutTree& tree) {
  const auto at = tree.location(node);
  const auto size = tree.size_of(node);
  // The node's location is relative to its parent, so the parent origin is added to both corners
  // to get absolute bounds.
  set_bounds({parent_origin.x + at.x, parent_origin.y + at.y, parent_origin.x + at.x + size.width,
              parent_origin.y + at.y + size.height});
}

void QuilloApp::set_loading(bool loading) {
  loading_ = loading;
  // Applying an empty outcome is what requests the redraw that shows or hides the loading scrim.
  apply(CommandOutcome::done());
}

void QuilloApp::set_reduced_motion(bool reduced) {
  reduced_motion_ = reduced;
}

std::optional<widget::command_palette::Invocation> QuilloApp::take_pending_invocation() {
  return palette_.take_pending_invocation();
}

std::vector<widget::command_palette::ControlActionBinding> QuilloApp::control_action_bindings()
    const {
  if (!palette_.is_open()) return {};
  return palette_.control_action_bindings();
}

bool QuilloApp::has_control_action_bindings() const {
  // Bindings are empty while the palette is closed, so this is false then.
  for (const auto& binding : control_action_bindings()) {
    if (binding.action.has_value()) return true;
  }
  return false;
}

std::optional<std::string> QuilloApp::active_sheet_title() const {
  return projection_.active_sheet_title();
}

std::vector<std::string> QuilloApp::handled_operation_namespaces() const {
  return {"quillo.operation"};
}

std::set<std::string> QuilloApp::subtree_operation_namespaces() {
  return {"quillo.operation"};
}

bool QuilloApp::needs_frame(zarn::ui::clock::Instant now) const {
  return status_.needs_frame(now, reduced_motion_);
}

bool QuilloApp::needs_redraw() const {
  return redraw_requested_ || grid_.needs_redraw();
}

void QuilloApp::damage_rects(std::vector<Rect>& out) const {
  // Any pending redraw damages the whole chrome; only the status pill's own damage is reported
  // otherwise.
  if (needs_redraw()) {
    out.push_back(chrome_.bounds());
    return;
  }
  // Otherwise only the status pill changes on its own.
  status_.damage(out);
}

void QuilloApp::clear_redraw_flags() {
  // Both redraw sources are cleared, matching the two that needs_redraw checks.
  redraw_requested_ = false;
  grid_.clear_redraw();
}

std::unique_ptr<widget::Widget> quillo_app_factory() {
  return std::make_unique<QuilloApp>();
}

}  // namespace quillo
