#include "runtime/gtk/scene_area.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "runtime/ui/scene_cairo.h"

namespace zarn::ui::host {
namespace {

struct Shown {
  const FrameDriver* driver = nullptr;
  std::function<void()> drawn;
  std::uint64_t frame = 0;        // the driver's painted frame the nodes show
  std::uint64_t whole_frame = 0;  // the whole frame the first node shows
  int width = 0, height = 0;
  GskRenderNode* whole = nullptr;
  GskRenderNode* patch = nullptr;

  void drop() {
    if (whole != nullptr) gsk_render_node_unref(std::exchange(whole, nullptr));
    if (patch != nullptr) gsk_render_node_unref(std::exchange(patch, nullptr));
  }
};

struct SceneArea {
  GtkDrawingArea parent_instance;
  Shown* shown;
};
struct SceneAreaClass {
  GtkDrawingAreaClass parent_class;
};

GType scene_area_get_type();
G_DEFINE_TYPE(SceneArea, scene_area, GTK_TYPE_DRAWING_AREA)

// The scene drawn within `area` (whole device pixels) only.
GskRenderNode* scene_node(const scene::Scene& scene, const Rect& area) {
  const graphene_rect_t bounds =
      GRAPHENE_RECT_INIT(static_cast<float>(area.x0), static_cast<float>(area.y0),
                         static_cast<float>(area.width()), static_cast<float>(area.height()));
  GskRenderNode* node = gsk_cairo_node_new(&bounds);
  cairo_t* cr = gsk_cairo_node_get_draw_context(node);
  cairo_rectangle(cr, area.x0, area.y0, area.width(), area.height());
  cairo_clip(cr);
  // GTK has already applied the display's scale to the context: the scene stays at scale 1.
  (void)scene::replay(scene, cr, Affine::identity(), scene::ReplayMode::Resilient);
  cairo_destroy(cr);
  return node;
}

void update(Shown& shown, int width, int height) {
  const FrameDriver& driver = *shown.driver;
  const bool resized = width != shown.width || height != shown.height;
  if (!resized && shown.frame == driver.frames_painted()) return;
  shown.frame = driver.frames_painted();
  shown.width = width;
  shown.height = height;
  const Rect all{0.0, 0.0, static_cast<double>(width), static_cast<double>(height)};
  const auto& patch = driver.patch();
  // The kept frame serves only while every frame painted since it was partial.
  if (resized || !patch || shown.whole == nullptr ||
      shown.whole_frame != driver.whole_frames_painted()) {
    shown.drop();
    shown.whole = scene_node(driver.scene(), all);
    shown.whole_frame = driver.whole_frames_painted();
    return;
  }
  if (shown.patch != nullptr) gsk_render_node_unref(std::exchange(shown.patch, nullptr));
  // Out to whole pixels, so that the edges of what changed are drawn again too.
  const Rect area =
      Rect{std::floor(patch->x0), std::floor(patch->y0), std::ceil(patch->x1), std::ceil(patch->y1)}
          .intersect(all);
  if (!area.is_empty()) shown.patch = scene_node(driver.scene(), area);
}

void scene_area_snapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
  Shown& shown = *reinterpret_cast<SceneArea*>(widget)->shown;
  const int width = gtk_widget_get_width(widget);
  const int height = gtk_widget_get_height(widget);
  if (shown.driver == nullptr || width <= 0 || height <= 0) return;
  update(shown, width, height);
  // The same node objects as last time when nothing was painted since: GTK sees nothing to redraw.
  gtk_snapshot_append_node(snapshot, shown.whole);
  if (shown.patch != nullptr) gtk_snapshot_append_node(snapshot, shown.patch);
  if (shown.drawn) shown.drawn();
}

void scene_area_finalize(GObject* object) {
  Shown* shown = std::exchange(reinterpret_cast<SceneArea*>(object)->shown, nullptr);
  shown->drop();
  delete shown;
  G_OBJECT_CLASS(scene_area_parent_class)->finalize(object);
}

void scene_area_class_init(SceneAreaClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = scene_area_finalize;
  GTK_WIDGET_CLASS(klass)->snapshot = scene_area_snapshot;
}

void scene_area_init(SceneArea* self) {
  self->shown = new Shown();
}

}  // namespace

GtkWidget* scene_area_new(const FrameDriver& driver, std::function<void()> drawn) {
  auto* area = static_cast<SceneArea*>(
      g_object_new(scene_area_get_type(), "accessible-role", GTK_ACCESSIBLE_ROLE_GROUP, nullptr));
  area->shown->driver = &driver;
  area->shown->drawn = std::move(drawn);
  return GTK_WIDGET(area);
}

}  // namespace zarn::ui::host
