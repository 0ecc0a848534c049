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
std::optional<event::Event> translate_key(guint keyval, GdkModifierType state, bool repeat);
// An input-method commit: a lone blank is the Space key, anything else typed characters.
event::Event translate_commit(std::string_view text);

}  // namespace zarn::ui::host
