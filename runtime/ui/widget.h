#pragma once
// The interface every widget implements, with a default for each operation, so an
// application overrides only what it does. All operations run on the UI thread.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/actions/action_error.h"
#include "runtime/actions/resource.h"
#include "runtime/ui/a11y.h"
#include "runtime/ui/clock.h"
#include "runtime/ui/command_palette.h"
#include "runtime/ui/event.h"
#include "runtime/ui/geometry.h"
#include "runtime/ui/layout.h"
#include "runtime/ui/operation.h"
#include "runtime/ui/permission.h"
#include "runtime/ui/presence.h"
#include "runtime/ui/scene.h"
#include "runtime/ui/search_provider.h"
#include "runtime/ui/state.h"
#include "runtime/ui/text_render.h"
#include "runtime/ui/tokens.h"

namespace zarn::ui::widget {

struct LayoutCtx {
  layout::LayoutTree& tree;
  layout::BoundNodeMap& nodes;
  float scale = 1.0f;  // display scale
};

struct PaintCtx {
  scene::Scene& scene;
  Affine transform;  // from logical units to the target
  const text_render::TextRenderer& text;
  const tokens::Theme& theme;
  const presence::PresenceCtx& presence;
  const permission::PermissionContext& permissions;
};

// One page of a widget's action resources, as a client asks for them a page at a time.
struct ResourcePage {
  std::vector<actions::Resource> resources;
  std::uint64_t next_start = 0;  // where the following page starts; 0 when none follows
  std::uint64_t total = 0;       // resources over all pages
  std::uint64_t revision = 0;    // of the resources the page was cut from
  bool last = true;              // no page follows this one
};

class Widget {
 public:
  virtual ~Widget() = default;

  // Identity.
  virtual std::string_view type_name() const { return "zarn::ui::widget::Widget"; }
  virtual std::string_view widget_name() const { return "Widget"; }

  // Frame: poll once per frame before layout and drawing.
  virtual void poll_background_work(state::State& /*state*/) {}
  // Work that must end before the process does (a save in flight, edits not on disk yet): a
  // close keeps the window up and keeps polling until there is none, however long that takes.
  virtual bool background_work_pending(const state::State& /*state*/) const { return false; }
  // A close is about to begin: text still being typed into an editor is kept first, as its own
  // Return would keep it. Answers why some could not be (a lower-case sentence naming where
  // the text was); the editor then stays open on it.
  virtual std::optional<std::string> commit_typed_text(state::State& /*state*/) {
    return std::nullopt;
  }
  // The window was asked to close and waits for background work; the widget shows that it
  // does (the window stays up and drawn).
  virtual void close_requested(state::State& /*state*/) {}
  // What would be lost by ending the process now (changes that are not on disk), as a
  // lower-case sentence for standard error; nothing when every change is saved.
  virtual std::optional<std::string> unsaved_changes(const state::State& /*state*/) const {
    return std::nullopt;
  }
  virtual std::optional<layout::NodeId> build_layout(LayoutCtx& ctx);
  virtual void layout_node(Point /*parent_origin*/, layout::NodeId /*node*/,
                           const layout::LayoutTree& /*tree*/) {}
  virtual Rect bounds() const { return {}; }
  virtual void draw(PaintCtx& /*ctx*/) {}
  // Drawing plus any overlay the widget adds around it.
  virtual void paint(PaintCtx& ctx) { draw(ctx); }

  // Input: sets `handled` when the event was consumed.
  virtual void handle_event(const event::Event& /*ev*/, event::Modifiers /*mods*/,
                            state::State& /*state*/, double /*scale*/, bool& /*handled*/) {}

  // Children.
  virtual void for_each_child(const std::function<void(Widget&)>& /*visit*/) {}
  virtual void set_reduced_motion(bool /*reduced*/) {}

  // Accessibility.
  virtual a11y::AccessNode build_access_tree() const { return a11y::AccessNode(); }
  virtual bool activate_access_id(std::string_view /*id*/, a11y::ActivationKind /*kind*/,
                                  state::State& /*state*/) {
    return false;
  }

  // Requests to the host.
  virtual bool request_flag() const { return false; }
  virtual void clear_request_flag() {}
  virtual std::optional<command_palette::Invocation> take_pending_invocation() {
    return std::nullopt;
  }
  // The host ran a taken invocation's document action and it was refused (or did not decode):
  // `what` is the command's title. The palette has closed by then, so only the widget can say.
  virtual void invocation_refused(std::string_view /*what*/,
                                  const actions::ActionError& /*error*/) {}
  virtual std::vector<command_palette::ControlActionBinding> control_action_bindings() const {
    return {};
  }
  virtual bool has_control_action_bindings() const;
  virtual std::optional<std::string> active_sheet_title() const { return std::nullopt; }

  // Resources. The roots of the widget's action tree (by default its children's roots, in
  // child order); one page of the resources it offers as its own (by default none); and the
  // resource at an address (by default the first with that address in the roots' trees).
  virtual std::vector<actions::Resource> root_resource(state::State& state);
  virtual ResourcePage action_resource(std::uint64_t /*start*/, std::uint64_t /*count*/) {
    return {};
  }
  virtual std::optional<actions::Resource> resolve_resource(state::State& state,
                                                            std::string_view address);

  // Search.
  virtual std::vector<std::shared_ptr<search::provider::SearchProvider>> search_provider() const {
    return {};
  }

  // Operations.
  virtual std::vector<std::string> handled_operation_namespaces() const { return {}; }
  virtual std::set<std::string> subtree_operation_namespaces();
  virtual operation::RunOutcome run_operation(const operation::Invocation& /*invocation*/,
                                              state::State& /*state*/) {
    return operation::NotHandled{};
  }
  // The same run, answered as handled (true), not handled (false) or the failure's text.
  virtual std::expected<bool, std::string> try_run_operation(
      const operation::Invocation& /*invocation*/, state::State& /*state*/) {
    return false;
  }
  virtual operation::BeginOutcome begin_operation(const operation::Invocation& /*invocation*/,
                                                  operation::OperationId /*id*/,
                                                  state::State& /*state*/) {
    return operation::NotHandled{};
  }
  virtual std::optional<operation::OperationOutcome> take_operation_result(
      operation::OperationId /*id*/, bool /*cancel*/) {
    return std::nullopt;
  }
  virtual void ignore_operation_notice(operation::OperationNotice /*notice*/) {}

  // Redraw bookkeeping.
  virtual bool needs_frame(clock::Instant /*now*/) const { return false; }
  virtual bool needs_redraw() const { return false; }
  virtual void damage_rects(std::vector<Rect>& out) const;
  virtual void clear_redraw_flags() {}
};

}  // namespace zarn::ui::widget
