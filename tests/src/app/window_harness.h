#pragma once
// A 1280 x 800 window driven headless: the real application object over an in-memory document,
// with a manual clock, an in-memory clipboard and a file chooser that always cancels. Every
// event is followed by a frame (layout and drawing), so positions come from the rectangles
// that the last frame recorded.

#include <chrono>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "../../runtime/ui/test_theme.h"
#include "actions/action_constructors.h"
#include "actions/typed_dispatch.h"
#include "app/app.h"
#include "app_test_seam.h"
#include "doc/doc_cells.h"
#include "runtime/crdt/document.h"
#include "runtime/ui/clipboard.h"
#include "runtime/ui/clock.h"
#include "runtime/ui/portal.h"
#include "runtime/ui/presence.h"
#include "runtime/ui/state.h"
#include "runtime/ui/text_render.h"

namespace quillo::testing {

namespace ui = zarn::ui;
using ui::event::Button;
using ui::event::Event;
using ui::event::Modifiers;
using ui::event::NamedKey;

class CancellingChooser final : public ui::portal::FileChooser {
 public:
  ui::portal::PickAnswer pick(const ui::portal::PickRequest&) override {
    return ui::portal::Cancelled{};
  }
};

inline constexpr Modifiers kNoMods{};
inline constexpr Modifiers kShift{Modifiers::kShift};
inline constexpr Modifiers kControl{Modifiers::kControl};
inline constexpr Modifiers kSuper{Modifiers::kSuper};

struct WindowHarness {
  ui::clock::ManualClock clock{ui::clock::Instant{} + std::chrono::hours(1)};
  ui::clock::ScopedClock scoped_clock{clock};
  std::shared_ptr<ui::text_selection::MemoryClipboard> clipboard =
      std::make_shared<ui::text_selection::MemoryClipboard>();
  ui::state::State state{ui::state::own_document(std::make_unique<zarn::crdt::Document>())};
  QuilloApp app;
  // The toolkit's view of the object: the widget operations are reached only through it.
  ui::widget::Widget& widget() { return app; }
  // The grid, to stage a selection or an open editor directly.
  GridView& grid() { return QuilloAppTestSeam::grid(app); }
  ui::text_render::TextRenderer renderer{"DejaVu Sans"};
  ui::tokens::Theme theme = ui::testing::probe_theme();
  ui::scene::Scene scene;
  ui::Rect window{0.0, 0.0, 1280.0, 800.0};
  double scale = 1.0;

  explicit WindowHarness(std::initializer_list<std::string_view> sheets = {"Sheet1"}) {
    ui::text_selection::set_clipboard(clipboard);
    ui::portal::set_file_chooser(std::make_shared<CancellingChooser>());
    for (auto name : sheets) dispatch(new_add_sheet_action(name));
    app.refresh_after_change(doc());
    frame();
  }
  ~WindowHarness() {
    ui::text_selection::set_clipboard(nullptr);
    ui::portal::set_file_chooser(nullptr);
  }

  zarn::crdt::Document& doc() { return state.doc(); }
  void dispatch(const QuilloAction& action) {
    dispatch_quillo_action(app.dispatch_state(), doc(), action);
  }

  // Layout and drawing, as the runtime does each frame.
  void frame() {
    app.set_bounds(window);
    scene.reset();
    const auto presence = ui::presence::PresenceCtx::empty();
    const auto permissions = ui::permission::PermissionContext::permissive();
    ui::widget::PaintCtx ctx{scene,      ui::Affine::scale(scale), renderer, theme, presence,
                             permissions};
    widget().paint(ctx);
  }

  bool send(const Event& ev, Modifiers mods = kNoMods) {
    bool handled = false;
    widget().handle_event(ev, mods, state, scale, handled);
    frame();
    return handled;
  }
  bool press(ui::Point p, Modifiers mods = kNoMods) {
    return send(Event::press(Button::Primary, p.x * scale, p.y * scale), mods);
  }
  bool release(ui::Point p) {
    return send(Event::release(Button::Primary, p.x * scale, p.y * scale));
  }
  // A click, then a pause long enough that the next press is never a double click.
  void click(ui::Point p, Modifiers mods = kNoMods) {
    press(p, mods);
    release(p);
    clock.advance(std::chrono::seconds(1));
  }
  bool move(ui::Point p) { return send(Event::pointer_move(p.x * scale, p.y * scale)); }
  bool key(NamedKey k, Modifiers mods = kNoMods) { return send(Event::key(k), mods); }
  bool chr(std::string_view text, Modifiers mods = kNoMods) {
    return send(Event::character(std::string(text)), mods);
  }
  // Each character as its own key press.
  void type(std::string_view text) {
    for (char c : text) chr(std::string(1, c));
  }

  ui::Point cell(std::uint32_t col, std::uint32_t row) const {
    return app.grid().geometry().cell_rect(col, row).center();
  }
  static ui::Point centre(const ui::Rect& r) { return r.center(); }
  const ShellRects& rects() const { return app.chrome().rects(); }
  const ShellHits& hits() const { return app.chrome().hits(); }

  std::string stored(std::uint32_t col, std::uint32_t row, std::size_t sheet = 0) const {
    return doc_read_cell_input(state.doc(), sheet, col, row);
  }
  std::string selection() const { return app.grid().selection().selection_text(); }
  int open_popups() const {
    return (app.popups().open_menu() != ToolbarMenu::None) + app.popups().settings_open() +
           app.popups().tab_menu().has_value();
  }
};

// The first focused node in tree order: the one a screen reader follows.
inline const ui::a11y::AccessNode* focused_node(const ui::a11y::AccessNode& node) {
  if (node.focused) return &node;
  for (const ui::a11y::AccessNode& child : node.children) {
    if (const ui::a11y::AccessNode* hit = focused_node(child)) return hit;
  }
  return nullptr;
}

inline std::string focused_name(WindowHarness& h) {
  const ui::a11y::AccessNode tree = h.widget().build_access_tree();
  const ui::a11y::AccessNode* node = focused_node(tree);
  return node != nullptr ? node->name : std::string("(none)");
}

}  // namespace quillo::testing
