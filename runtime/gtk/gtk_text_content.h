#pragma once
// The text we put on the clipboard, offered in the formats GDK offers a string in. GDK's own
// string content leaves the display's stream to be closed synchronously on the main loop, and
// the X11 stream of a text too large for one piece waits in that close for the reader's
// requests, which only the main loop could handle: the window would stop for good. This content
// writes and closes the stream asynchronously, so the main loop keeps running while another
// program reads.

#include <gdk/gdk.h>

#include <string>

namespace zarn::ui::host {

// A new content holding `text` (full reference).
GdkContentProvider* text_content_new(std::string text);

}  // namespace zarn::ui::host
