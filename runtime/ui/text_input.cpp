/*
 * Routes key, primary-button and pointer-move events into the LineEdit and turns an Enter key into
 * a submitted flag that take_submitted reads and clears. A primary press inside rect_ places the
 * caret and starts a drag, later moves extend the selection from there, and the release ends the
 * drag. draw paints the field through draw_line_edit and registers its id and rect in the frame
 * maps.
 */
#include "runtime/ui/text_input.h"

namespace zarn::ui::widget::text_input {

TextInput::TextInput(std::string_view value, CharFilter filter, std::string id)
    : edit_(std::string(value), std::move(filter)), id_(std::move(id)) {}

bool TextInput::handle_event(const event::Event& ev, event::Modifiers mods, double scale) {
  // Zero, negative or NaN scales fall back to 1, so the divisions below stay finite.
  if (!(scale > 0.0)) scale = 1.0;
  if (const auto* key = ev.as_key()) {
    switch (edit_.handle_key(*key, mods)) {
      case KeyOutcome::Enter:
        submitted_ = true;
        return true;
      case KeyOutcome::Edited:
      case KeyOutcome::Moved:
        return true;
      case KeyOutcome::Escape:
      case KeyOutcome::Ignored:
        return false;
    }
    // Reached only for a KeyOutcome value outside the listed cases.
    return false;
  }
  if (const auto* button = ev.as_button()) {
    if (button->button != event::Button::Primary) return false;
    // A release is claimed only when it ends a drag begun in this field, even outside rect_; any
    // other release is left to other handlers.
    if (button->released) {
      bool was = dragging_;
      dragging_ = false;
      return was;
    }
    // Positions become logical units, like rect_; at scale 2 a press at x = 200 lands at x = 100.
    Point p{button->x / scale, button->y / scale};
    if (!rect_.contains(p)) return false;
    // With Shift held the anchor stays put, so the press extends the current selection.
    edit_.place_caret_at(p.x, mods.shift());
    dragging_ = true;
    return true;
  }
  // Moves count only during a drag; passing true keeps the anchor set by the press, and only x
  // matters on a single line.
  if (const auto* move = ev.as_pointer_move(); move != nullptr && dragging_) {
    edit_.place_caret_at(move->x / scale, true);
    return true;
  }
  return false;
}

bool TextInput::take_submitted() {
  bool was = submitted_;
  submitted_ = false;
  return was;
}

void TextInput::draw(scene::Scene& scene, const Affine& transform,
                     const text_render::TextRenderer& text, const tokens::Theme& theme,
                     FrameMaps& maps) {
  FieldLook look{text_render::TextRenderer::pixel_style(text_size_), theme.colors.text, true, {}};
  draw_line_edit(scene, transform, text, theme, edit_, rect_, look);
  // The region under this id is overwritten and the id appended to the focus order on every draw,
  // so a field that is not drawn in a frame does not appear in that frame's maps.
  maps.regions[id_] = rect_;
  maps.focus_order.push_back(id_);
}

}  // namespace zarn::ui::widget::text_input
