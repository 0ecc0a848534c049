#pragma once
// A label that can be edited in place. While editing, Enter commits, Escape cancels and a
// primary press outside the label commits; the owner takes the outcome once.

#include <string>
#include <variant>

#include "runtime/ui/event.h"
#include "runtime/ui/frame_maps.h"
#include "runtime/ui/line_edit.h"

namespace zarn::ui::widget::editable_label {

struct Committed {
  std::string text;
  friend bool operator==(const Committed&, const Committed&) = default;
};
struct Cancelled {
  friend bool operator==(const Cancelled&, const Cancelled&) = default;
};
// monostate: nothing happened yet.
using Outcome = std::variant<std::monostate, Committed, Cancelled>;

class EditableLabel {
 public:
  EditableLabel(std::string_view text, std::string id);

  const std::string& id() const { return id_; }
  // The label's text: the last committed one.
  const std::string& text() const { return text_; }
  // The text being edited (the label's text while not editing).
  const std::string& edit_text() const { return editing_ ? edit_.text() : text_; }
  const text_edit::EditCore& core() const { return edit_.core(); }

  float text_size() const { return text_size_; }
  void set_text_size(float size) { text_size_ = size; }
  void apply_layout_external(const Rect& rect) { rect_ = rect; }
  const Rect& rect() const { return rect_; }

  // Starts editing with the whole text selected.
  void begin_edit();
  bool is_editing() const { return editing_; }
  // Ends the edit keeping the typed text, as Return does; nothing while not editing.
  void commit();

  bool handle_event(const event::Event& ev, event::Modifiers mods, double scale = 1.0);
  // Hands over the outcome and leaves none behind.
  Outcome take_outcome();

  void draw(scene::Scene& scene, const Affine& transform, const text_render::TextRenderer& text,
            const tokens::Theme& theme, FrameMaps& maps);

 private:
  std::string text_;
  std::string id_;
  LineEdit edit_;
  float text_size_ = 14.0f;
  Rect rect_;
  bool editing_ = false;
  bool dragging_ = false;
  Outcome outcome_;
};

}  // namespace zarn::ui::widget::editable_label
