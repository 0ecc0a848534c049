#pragma once
// A one-line text field with an id and a character filter. Enter raises the submitted
// flag, which the owner reads and clears; Escape and presses outside are left to the owner.

#include <string>
#include <string_view>

#include "runtime/ui/event.h"
#include "runtime/ui/frame_maps.h"
#include "runtime/ui/line_edit.h"

namespace zarn::ui::widget::text_input {

class TextInput {
 public:
  TextInput(std::string_view value, CharFilter filter, std::string id);

  const std::string& id() const { return id_; }
  const std::string& value() const { return edit_.text(); }
  void set_value(std::string_view value) { edit_.set_text(value); }
  const text_edit::EditCore& core() const { return edit_.core(); }
  void set_selection(std::size_t anchor, std::size_t caret) { edit_.set_selection(anchor, caret); }

  // Pixel size of the text (the caller resolves any text scale).
  float text_size() const { return text_size_; }
  void set_text_size(float size) { text_size_ = size; }

  // The rectangle the owner lays the field out in, in logical units.
  void apply_layout_external(const Rect& rect) { rect_ = rect; }
  const Rect& rect() const { return rect_; }

  // Event positions are divided by `scale`. Answers whether the field took the event.
  bool handle_event(const event::Event& ev, event::Modifiers mods, double scale = 1.0);
  // Reads and clears the submitted flag.
  bool take_submitted();

  void draw(scene::Scene& scene, const Affine& transform, const text_render::TextRenderer& text,
            const tokens::Theme& theme, FrameMaps& maps);

 private:
  LineEdit edit_;
  std::string id_;
  float text_size_ = 14.0f;
  Rect rect_;
  bool submitted_ = false;
  bool dragging_ = false;
};

}  // namespace zarn::ui::widget::text_input
