/*
 * Renders one screenshot scene to a PNG file. SceneShot makes a fresh document and application,
 * polls background work once and then applies the chosen scene. paint builds the widget's layout
 * tree, computes it at the requested size, positions the root at the origin and paints one frame
 * into a scene; render rasterizes that scene offscreen. render_screenshot_scene ties these
 * together, encodes the image as PNG and writes it, returning each failure as a message instead of
 * throwing.
 */
#include "app/screenshot.h"

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>

#include "app/screenshot_scenes.h"
#include "runtime/crdt/document.h"
#include "runtime/durable/durable.h"
#include "runtime/ui/layout.h"
#include "runtime/ui/permission.h"
#include "runtime/ui/presence.h"
#include "runtime/ui/text_render.h"

namespace quillo {

namespace ui = zarn::ui;
using ui::launch::ScreenshotOutcome;
using ui::launch::ScreenshotRequest;
using ui::launch::WindowSize;

namespace {

// Used whenever the request gives no size.
constexpr WindowSize kDefaultShotSize{1280, 800};

std::string failed(const ui::widget::layout::WidgetLayoutError& error) {
  return fmt::format("Quillo screenshot failed: {}", error.debug());
}

}  // namespace

// state_ is declared before app_, so the document exists before the application is built.
// Screenshot mode is set before the poll, so the ready step builds the sample workbook rather than
// a blank sheet. The poll must come before the scene, so the scene acts on that workbook.
SceneShot::SceneShot(std::optional<std::string_view> scene)
    : state_(ui::state::own_document(std::make_unique<zarn::crdt::Document>())) {
  app_.set_screenshot_only(true);
  static_cast<ui::widget::Widget&>(app_).poll_background_work(state_);
  choose_scene(scene)(app_, state_);
}

std::expected<ui::scene::Scene, std::string> SceneShot::paint(WindowSize size) {
  // Checked before anything is laid out or allocated for the image.
  if (!ui::offscreen::check_image_size(size.width, size.height)) {
    // The error carries the requested sides, so the message names the size that was refused.
    return std::unexpected(failed({.kind = ui::widget::layout::WidgetLayoutError::Kind::InvalidSize,
                                   .width = static_cast<double>(size.width),
                                   .height = static_cast<double>(size.height)}));
  }
  const ScreenshotRequest request{.size = size};
  const ui::tokens::Theme theme = ui::launch::shot_theme(request);
  const auto presence = ui::presence::PresenceCtx::empty();
  const auto permissions = ui::permission::PermissionContext::permissive();
  ui::text_render::TextRenderer text;
  text.set_text_scale(theme.scale);

  ui::widget::layout::LayoutTree tree;
  ui::widget::layout::BoundNodeMap nodes;
  ui::widget::LayoutCtx layout_ctx{tree, nodes, 1.0f};
  ui::widget::Widget& widget = app_;
  const auto root = widget.build_layout(layout_ctx);
  // A root that could not be built is reported as an unknown-node layout error.
  if (!root) {
    return std::unexpected(
        failed({.kind = ui::widget::layout::WidgetLayoutError::Kind::UnknownNode}));
  }
  // The node map is rebuilt after build_layout has filled the tree, so its lookups match the nodes
  // just added.
  nodes.rebuild(tree);
  if (auto laid = ui::widget::layout::compute_widget_layout(tree, *root, size.width, size.height);
      !laid) {
    return std::unexpected(failed(laid.error()));
  }
  // The root is placed at (0, 0), so the application covers the whole image.
  widget.layout_node({0.0, 0.0}, *root, tree);

  ui::scene::Scene scene;
  ui::widget::PaintCtx paint_ctx{scene, ui::Affine::identity(), text, theme, presence, permissions};
  widget.paint(paint_ctx);
  return scene;
}

std::expected<ui::offscreen::Image, std::string> SceneShot::render(WindowSize size) {
  auto scene = paint(size);
  if (!scene) return std::unexpected(scene.error());
  return ui::offscreen::OffscreenRenderer(size.width, size.height).render_resilient(*scene);
}

ScreenshotOutcome render_screenshot_scene(const ScreenshotRequest& request) {
  // Without an output path, nothing is rendered and the request is passed on as not handled.
  if (!request.output) return ui::launch::ShotNotHandled{};
  // A request with no size renders at 1280 by 800.
  const WindowSize size = request.size.value_or(kDefaultShotSize);
  SceneShot shot(request.scene);
  auto image = shot.render(size);
  if (!image) return ui::launch::ShotFailed{image.error()};
  auto png = ui::offscreen::OffscreenRenderer::encode_png(*image);
  // An encoding failure gets the same "Quillo screenshot failed:" prefix as layout failures.
  if (!png) return ui::launch::ShotFailed{fmt::format("Quillo screenshot failed: {}", png.error())};

  std::error_code ignored;  // the publish below reports a parent that could not be made
  std::filesystem::create_directories(request.output->parent_path(), ignored);
  if (auto written = zarn::durable::write_creating_parent(
          *request.output, std::as_bytes(std::span(png->data(), png->size())));
      !written) {
    return ui::launch::ShotFailed{
        fmt::format("atomically publish png: {}", written.error().message)};
  }
  fmt::print("quillo: wrote shot to {}\n", request.output->string());
  // Flushes at once, so the line reaches a piped stdout before the outcome is returned.
  std::fflush(stdout);
  return ui::launch::ShotDone{};
}

}  // namespace quillo
