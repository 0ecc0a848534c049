/*
 * Records drawing calls as commands appended in order to one vector; nothing is drawn here. append
 * composes another scene's commands with a transform, and open_layers counts pushes without a
 * matching pop.
 */
#include "runtime/ui/scene.h"

namespace zarn::ui::scene {

void Scene::fill(const Affine& transform, const Shape& shape, const Color& color) {
  commands_.emplace_back(FillCmd{transform, shape, color});
}

void Scene::stroke(const Stroke& style, const Affine& transform, const Shape& shape,
                   const Color& color) {
  commands_.emplace_back(StrokeCmd{transform, style, shape, color});
}

void Scene::text(const Affine& transform, std::string text, Font font, double line_height,
                 const Color& color) {
  commands_.emplace_back(TextCmd{transform, std::move(text), std::move(font), line_height, color});
}

void Scene::push_layer(Blend blend, double alpha, const Affine& transform, const Shape& clip) {
  commands_.emplace_back(PushLayerCmd{blend, alpha, transform, clip});
}

void Scene::pop_layer() {
  commands_.emplace_back(PopLayerCmd{});
}

void Scene::append(const Scene& other, const Affine& transform) {
  // Taken by value, so the transform is composed on a copy and the other scene is left as it was.
  for (Command cmd : other.commands_) {
    std::visit(
        [&](auto& c) {
          // A pop carries no transform to compose.
          if constexpr (!std::is_same_v<std::decay_t<decltype(c)>, PopLayerCmd>) {
            // The outer transform is the left factor, as replay does with its base, so an appended
            // scene replays under base * transform * own.
            c.transform = transform * c.transform;
          }
        },
        cmd);
    commands_.push_back(std::move(cmd));
  }
}

int Scene::open_layers() const {
  int depth = 0;
  for (const auto& cmd : commands_) {
    if (std::holds_alternative<PushLayerCmd>(cmd)) ++depth;
    // A pop at depth 0 is ignored, as Resilient replay skips it: push, pop, pop, push counts 1, 0,
    // 0, 1.
    if (std::holds_alternative<PopLayerCmd>(cmd) && depth > 0) --depth;
  }
  return depth;
}

}  // namespace zarn::ui::scene
