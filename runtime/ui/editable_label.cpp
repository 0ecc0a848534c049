/*
 * Implements the in-place editable label. begin_edit loads the label's text into the LineEdit with
 * everything selected. While editing, handle_event sends keys, primary presses and drags to that
 * editor, and Enter, Escape or a press outside the rectangle ends the edit by storing a Committed
 * or Cancelled outcome for take_outcome. draw shows elided text when idle and a framed field while
 * editing.
 */
#include "runtime/ui/editable_label.h"

#include "runtime/text/utf8.h"

namespace zarn::ui::widget::editable_label {

EditableLabel::EditableLabel(std::string_view text, std::string id)
    : text_(utf8::sanitize(text)), id_(std::move(id)) {}

void EditableLabel::begin_edit() {
  edit_.set_text(text_);
  edit_.select_all();
  editing_ = true;
  dragging_ = false;
  // Clears any outcome not yet taken, so a Committed left from an earlier edit is not reported
  // after a new edit starts.
  outcome_ = std::monostate{};
}

void EditableLabel::commit() {
  if (!editing_) return;
  text_ = edit_.text();
  editing_ = false;
  dragging_ = false;
  outcome_ = Committed{text_};
}

bool EditableLabel::handle_event(const event::Event& ev, event::Modifiers mods, double scale) {
  if (!editing_) return false;
  // A zero, negative or NaN scale falls back to 1, so the divisions below never produce infinities
  // or NaN positions.
  if (!(scale > 0.0)) scale = 1.0;
  if (const auto* key = ev.as_key()) {
    switch (edit_.handle_key(*key, mods)) {
      case KeyOutcome::Enter:
        commit();
        return true;
      case KeyOutcome::Escape:
        editing_ = false;
        dragging_ = false;
        outcome_ = Cancelled{};
        return true;
      case KeyOutcome::Edited:
      case KeyOutcome::Moved:
        return true;
      case KeyOutcome::Ignored:
        return false;
    }
    return false;
  }
  if (const auto* button = ev.as_button()) {
    if (button->button != event::Button::Primary) return false;
    // A release ends a drag and is consumed only if a drag was in progress, so releases of presses
    // that began elsewhere pass on.
    if (button->released) {
      bool was = dragging_;
      dragging_ = false;
      return was;
    }
    Point p{button->x / scale, button->y / scale};
    if (!rect_.contains(p)) {
      // Leaving the field keeps what was typed; the press itself belongs to whatever is there.
      commit();
      return false;
    }
    edit_.place_caret_at(p.x, mods.shift());
    dragging_ = true;
    return true;
  }
  if (const auto* move = ev.as_pointer_move(); move != nullptr && dragging_) {
    edit_.place_caret_at(move->x / scale, true);
    return true;
  }
  return false;
}

Outcome EditableLabel::take_outcome() {
  Outcome out = std::move(outcome_);
  outcome_ = std::monostate{};
  return out;
}

void EditableLabel::draw(scene::Scene& scene, const Affine& transform,
                         const text_render::TextRenderer& text, const tokens::Theme& theme,
                         FrameMaps& maps) {
  auto style = text_render::TextRenderer::pixel_style(text_size_);
  // The region is recorded in both states, but only the editing field joins focus_order at the
  // end.
  maps.regions[id_] = rect_;
  if (!editing_) {
    // Centres one line vertically: a 24-unit-high rect with a 16-pixel line gives y = y0 + 4.
    double y = rect_.y0 + (rect_.height() - style.line_pixels()) / 2.0;
    std::string shown = text.elide_to_width(text_, style, rect_.width());
    text.draw(scene, shown, style, theme.colors.text, transform.pre_translate(rect_.x0, y));
    return;
  }
  RoundedRect field{rect_, theme.radius.small};
  scene.fill(transform, field, theme.colors.surface);
  scene.stroke(scene::Stroke::solid(2.0), transform,
               RoundedRect{rect_.inset(1.0), std::max(0.0, theme.radius.small - 1.0)},
               theme.colors.accent);
  double pad = theme.space.s;
  FieldLook look{style, theme.colors.text, true, {}};
  draw_line_edit(scene, transform, text, theme, edit_, rect_.inset(pad, 2.0, pad, 2.0), look);
  maps.focus_order.push_back(id_);
}

}  // namespace zarn::ui::widget::editable_label
