#pragma once
// Keys as GDK reports them, translated into the toolkit's key events. Plain typing reaches the
// program through the input method's commits; a key press becomes an event only when it is a
// named key or carries Control, Super or Alt (a shortcut).

#include <gdk/gdk.h>

#include <optional>
#include <string_view>

#include "runtime/ui/event.h"

namespace zarn::ui::host {

event::Modifiers modifiers_of(GdkModifierType state);
std::optional<event::NamedKey> named_key_of(guint keyval);
// Whether keys pressed in `state` are shortcuts (Control, Super or Alt held): they never reach
// the input method, so they never become typed text.
bool shortcut_state(GdkModifierType state);
std::optional<event::Event> translate_key(guint keyval, GdkModifierType state, bool repeat);
// A scroll as GDK reports it (a wheel step's direction, or smooth deltas in lines or, with
// `surface_units`, in pixels), as the toolkit's wheel event; nothing for a stop event.
std::optional<event::Event> translate_scroll(GdkScrollDirection direction, double dx, double dy,
                                             bool surface_units, GdkModifierType state);
// An input-method commit: a lone blank is the Space key, anything else typed characters.
event::Event translate_commit(std::string_view text);

}  // namespace zarn::ui::host
