#pragma once
// The editing state shared by the toolkit's one-line fields (text input, editable label,
// palette query and argument): the text, its caret and selection, a character filter and the
// key bindings, plus the drawing of such a field.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/event.h"
#include "runtime/ui/geometry.h"
#include "runtime/ui/scene.h"
#include "runtime/ui/text_edit.h"
#include "runtime/ui/text_render.h"
#include "runtime/ui/tokens.h"

namespace zarn::ui::widget {

// Answers whether a typed or pasted character may enter the field.
using CharFilter = std::function<bool(char32_t)>;

enum class KeyOutcome { Ignored, Edited, Moved, Enter, Escape };

// Fields hold at most this many bytes; longer insertions are cut at a character boundary.
inline constexpr std::size_t kMaxFieldBytes = 64 * 1024;

class LineEdit {
 public:
  explicit LineEdit(std::string text = {}, CharFilter filter = {});

  const std::string& text() const { return text_; }
  // Replaces the text (repaired to UTF-8, filtered, bounded) and puts the caret at its end.
  void set_text(std::string_view text);
  const text_edit::EditCore& core() const { return core_; }
  void set_selection(std::size_t anchor, std::size_t caret);
  void select_all() { core_.select_all(text_); }

  // Key bindings: arrows, Home and End (Shift extends; the primary modifier moves by word),
  // Backspace and Delete, Space and characters (filtered), primary+A selects all. Enter and
  // Escape are reported for the owner to act on. Composing keys are ignored.
  KeyOutcome handle_key(const event::KeyEvent& key, event::Modifiers mods);
  // Inserts at the caret, replacing the selection; returns whether anything changed.
  bool insert(std::string_view text);

  // Caret stops of the last drawing (x of the boundary before each character and after the
  // last), used to place the caret under the pointer.
  const std::vector<double>& caret_stops() const { return stops_; }
  void set_caret_stops(std::vector<double> stops) { stops_ = std::move(stops); }
  void place_caret_at(double x, bool extend);

 private:
  std::string filtered(std::string_view text) const;
  void apply(const text_edit::Edit& edit);

  std::string text_;
  text_edit::EditCore core_;
  CharFilter filter_;
  std::vector<double> stops_;
};

struct FieldLook {
  text_render::TextStyle style;
  Color text;
  bool focused = false;     // draws the selection and the caret
  std::string placeholder;  // drawn in text_faint while the text is empty
};

// Draws the field's text inside `box`, scrolled so the caret stays visible, and records the
// caret stops in `edit`.
void draw_line_edit(scene::Scene& scene, const Affine& transform,
                    const text_render::TextRenderer& text, const tokens::Theme& theme,
                    LineEdit& edit, const Rect& box, const FieldLook& look);

}  // namespace zarn::ui::widget
