/*
 * Keeps a one-line field's text as repaired, filtered UTF-8 of at most kMaxFieldBytes bytes, and
 * moves its caret and selection through text_edit::EditCore, whose edits are applied to the text
 * and then clamped to it. handle_key maps characters and named keys onto inserts, motions and
 * deletions and reports the result. draw_line_edit measures prefix widths, scrolls so the caret is
 * visible, draws the selection, the text or placeholder and the caret, and records caret stops.
 * place_caret_at uses those stops to turn a pointer x into a character position, so until a
 * drawing has recorded stops it always picks index 0.
 */
#include "runtime/ui/line_edit.h"

#include <algorithm>
#include <cmath>

#include "runtime/text/utf8.h"

namespace zarn::ui::widget {

using event::NamedKey;
using text_edit::Motion;

LineEdit::LineEdit(std::string text, CharFilter filter) : filter_(std::move(filter)) {
  // Goes through set_text so that construction text is filtered and bounded in the same way and
  // the caret starts at the end.
  set_text(text);
}

std::string LineEdit::filtered(std::string_view text) const {
  // Invalid UTF-8 is repaired first, so the loop sees only decodable characters; each character is
  // kept or dropped whole, and with no filter every character passes.
  std::string clean = utf8::sanitize(text);
  std::string out;
  out.reserve(clean.size());
  for (std::size_t i = 0; i < clean.size();) {
    const utf8::DecodedChar c = utf8::decode_or_replacement(clean, i);
    if (!filter_ || filter_(c.code)) out.append(clean, i, c.length);
    i += c.length;
  }
  return out;
}

void LineEdit::set_text(std::string_view text) {
  std::string clean = filtered(text);
  // Cuts at a character boundary at or below the limit, so a multi-byte character is never split.
  if (clean.size() > kMaxFieldBytes) clean.resize(utf8::floor_boundary(clean, kMaxFieldBytes));
  text_ = std::move(clean);
  // A fresh EditCore at the text's end replaces any earlier caret and selection.
  core_ = text_edit::EditCore(text_.size(), text_.size());
}

void LineEdit::set_selection(std::size_t anchor, std::size_t caret) {
  core_.set_selection(text_, anchor, caret);
  core_.set_flags(0);
}

void LineEdit::apply(const text_edit::Edit& edit) {
  text_edit::apply_edit(text_, edit);
  core_.clamp(text_);
}

bool LineEdit::insert(std::string_view text) {
  std::string clean = filtered(text);
  auto [start, end] = core_.selection_range();
  // The room is the limit minus what survives the replacement, and min keeps the subtraction from
  // wrapping. Example: 65,530 bytes with 10 selected leaves 65,536 - 65,520 = 16 bytes of room.
  std::size_t room = kMaxFieldBytes - std::min(kMaxFieldBytes, text_.size() - (end - start));
  if (clean.size() > room) clean.resize(utf8::floor_boundary(clean, room));
  // With nothing to insert and no selection there is no change, but with a selection an empty
  // insertion still deletes the selected text.
  if (clean.empty() && start == end) return false;
  apply(core_.insert(text_, clean));
  return true;
}

KeyOutcome LineEdit::handle_key(const event::KeyEvent& key, event::Modifiers mods) {
  // Keys that belong to an input-method composition are left to the composition.
  if (key.composing != 0) return KeyOutcome::Ignored;
  if (const std::string* chars = key.character()) {
    // While a command modifier is held only primary+A is handled; other shortcuts go back to the
    // owner as Ignored, and the character is not typed.
    if (mods.command()) {
      if (mods.primary() && (*chars == "a" || *chars == "A")) {
        select_all();
        return KeyOutcome::Moved;
      }
      return KeyOutcome::Ignored;
    }
    return insert(*chars) ? KeyOutcome::Edited : KeyOutcome::Ignored;
  }
  const NamedKey* named = key.named();
  if (named == nullptr) return KeyOutcome::Ignored;
  // The primary modifier turns arrows and deletions into steps of a word.
  bool word = mods.primary();
  auto move = [&](Motion m) {
    core_.move(text_, m, mods.shift());
    return KeyOutcome::Moved;
  };
  auto edit = [&](text_edit::Edit e) {
    // A no-op deletion reports Moved rather than Edited, so the owner does not treat the text as
    // changed.
    if (e.is_noop()) return KeyOutcome::Moved;
    apply(e);
    return KeyOutcome::Edited;
  };
  switch (*named) {
    case NamedKey::Enter:
      return KeyOutcome::Enter;
    case NamedKey::Escape:
      return KeyOutcome::Escape;
    case NamedKey::Left:
      return move(word ? Motion::WordLeft : Motion::Left);
    case NamedKey::Right:
      return move(word ? Motion::WordRight : Motion::Right);
    case NamedKey::Home:
      return move(Motion::Home);
    case NamedKey::End:
      return move(Motion::End);
    case NamedKey::Backspace:
      return edit(core_.delete_backward(text_, word));
    case NamedKey::Delete:
      return edit(core_.delete_forward(text_, word));
    // Space arrives as a named key, so it is inserted here like a typed character and still goes
    // through the filter.
    case NamedKey::Space:
      return insert(" ") ? KeyOutcome::Edited : KeyOutcome::Ignored;
    default:
      return KeyOutcome::Ignored;
  }
}

void LineEdit::place_caret_at(double x, bool extend) {
  // Picks the stop nearest x; on a tie the earlier stop wins, because only a strictly smaller
  // distance replaces the best.
  std::size_t best = 0;
  double best_distance = INFINITY;
  for (std::size_t i = 0; i < stops_.size(); ++i) {
    double d = std::abs(stops_[i] - x);
    if (d < best_distance) {
      best_distance = d;
      best = i;
    }
  }
  // The stop index counts characters, so it is turned into a byte offset before it reaches the
  // core.
  core_.set_caret(text_, utf8::byte_offset(text_, best), extend);
  core_.set_flags(0);
}

void draw_line_edit(scene::Scene& scene, const Affine& transform,
                    const text_render::TextRenderer& text, const tokens::Theme& theme,
                    LineEdit& edit, const Rect& box, const FieldLook& look) {
  const std::string& value = edit.text();
  double line = look.style.line_pixels();
  double y = box.y0 + (box.height() - line) / 2.0;

  // Prefix widths at every character boundary; fields are short, and the renderer caches.
  constexpr std::size_t kMaxStops = 1024;
  // widths[k] is the width of the first k characters, and widths[0] is 0.
  std::vector<double> widths{0.0};
  // Measures at most kMaxStops characters; past them width_at reuses the last width, so the caret
  // and selection stop at that x.
  for (std::size_t i = 0; i < value.size() && widths.size() <= kMaxStops;) {
    i = utf8::next_boundary(value, i);
    widths.push_back(text.measure(std::string_view(value).substr(0, i), look.style).width);
  }
  auto width_at = [&](std::size_t offset) {
    std::size_t index = utf8::char_index(value, offset);
    return widths[std::min(index, widths.size() - 1)];
  };
  double caret_x = width_at(edit.core().caret());
  // Scrolls only when the caret passes the box width less 2, and then by the overflow: a caret at
  // 250 in a 200-wide box scrolls by 52 and is drawn at x0 + 198.
  double scroll = std::max(0.0, caret_x - std::max(0.0, box.width() - 2.0));

  std::vector<double> stops;
  stops.reserve(widths.size());
  // Stops are in the box's coordinates, already shifted by the scroll, so place_caret_at compares
  // them directly with an x in that space.
  for (double w : widths) stops.push_back(box.x0 - scroll + w);
  edit.set_caret_stops(std::move(stops));

  scene.push_layer(scene::Blend::Normal, 1.0, transform, box);
  if (look.focused && edit.core().has_selection()) {
    auto [start, end] = edit.core().selection_range();
    Rect sel{box.x0 - scroll + width_at(start), y, box.x0 - scroll + width_at(end), y + line};
    scene.fill(transform, sel, theme.colors.accent.multiply_alpha(0.3));
  }
  if (value.empty() && !look.placeholder.empty()) {
    // The placeholder ignores the scroll, which is zero for empty text since caret_x is then
    // widths[0].
    text.draw(scene, look.placeholder, look.style, theme.colors.text_faint,
              transform.pre_translate(box.x0, y));
  } else {
    text.draw(scene, value, look.style, look.text, transform.pre_translate(box.x0 - scroll, y));
  }
  if (look.focused) {
    double x = box.x0 - scroll + caret_x;
    scene.stroke(scene::Stroke::solid(1.5), transform, Line{{x, y}, {x, y + line}},
                 theme.colors.accent);
  }
  scene.pop_layer();
}

}  // namespace zarn::ui::widget
