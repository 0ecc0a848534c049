#include "runtime/host/gtk_clipboard.h"

#include <gio/gio.h>
#include <glib.h>

namespace zarn::ui::host {
namespace {

constexpr gint64 kPasteWaitMicros = 1'000'000;

// Outlives an abandoned wait: the read's callback frees it once the read has ended.
struct PendingRead {
  bool done = false;
  bool abandoned = false;
  std::optional<std::string> text;
};

void finish(PendingRead* read) {
  if (read->abandoned) {
    delete read;
    return;
  }
  read->done = true;
}

void on_spliced(GObject* source, GAsyncResult* result, gpointer data) {
  auto* read = static_cast<PendingRead*>(data);
  GError* error = nullptr;
  if (g_output_stream_splice_finish(G_OUTPUT_STREAM(source), result, &error) >= 0) {
    auto* out = G_MEMORY_OUTPUT_STREAM(source);
    read->text = std::string(static_cast<const char*>(g_memory_output_stream_get_data(out)),
                             g_memory_output_stream_get_data_size(out));
  }
  if (error != nullptr) g_error_free(error);
  g_object_unref(source);
  finish(read);
}

// The bytes as the other program offered them: the text conversion of the display library
// would cut the text at a NUL and spell invalid bytes out as "\FF", so the paste could not
// tell such text from what the user meant.
void on_stream(GObject* source, GAsyncResult* result, gpointer data) {
  auto* read = static_cast<PendingRead*>(data);
  GError* error = nullptr;
  GInputStream* stream = gdk_clipboard_read_finish(GDK_CLIPBOARD(source), result, nullptr, &error);
  if (error != nullptr) g_error_free(error);
  if (stream == nullptr) {
    finish(read);
    return;
  }
  GOutputStream* out = g_memory_output_stream_new_resizable();
  g_output_stream_splice_async(
      out, stream,
      static_cast<GOutputStreamSpliceFlags>(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE |
                                            G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET),
      G_PRIORITY_DEFAULT, nullptr, on_spliced, read);
  g_object_unref(stream);
}

// Wakes the waiting loop at the deadline.
gboolean wake(gpointer fired) {
  *static_cast<bool*>(fired) = true;
  return G_SOURCE_REMOVE;
}

}  // namespace

bool GdkTextClipboard::set_text(std::string_view text) {
  gdk_clipboard_set_text(clipboard_, std::string(text).c_str());
  return true;
}

std::optional<std::string> GdkTextClipboard::text() {
  // Our own copy answers at once, without a round trip through the display.
  if (gdk_clipboard_is_local(clipboard_)) {
    GdkContentProvider* content = gdk_clipboard_get_content(clipboard_);
    if (content == nullptr) return std::nullopt;
    GValue value = G_VALUE_INIT;
    g_value_init(&value, G_TYPE_STRING);
    std::optional<std::string> text;
    if (gdk_content_provider_get_value(content, &value, nullptr)) {
      if (const char* s = g_value_get_string(&value)) text = std::string(s);
    }
    g_value_unset(&value);
    return text;
  }
  auto* read = new PendingRead;
  GCancellable* cancel = g_cancellable_new();
  static const char* kTextTypes[] = {"text/plain;charset=utf-8", "text/plain", nullptr};
  gdk_clipboard_read_async(clipboard_, kTextTypes, G_PRIORITY_DEFAULT, cancel, on_stream, read);
  const gint64 deadline = g_get_monotonic_time() + kPasteWaitMicros;
  bool fired = false;
  const guint timer = g_timeout_add(kPasteWaitMicros / 1000, wake, &fired);
  *busy_ = true;
  while (!read->done && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
  *busy_ = false;
  if (!fired) g_source_remove(timer);
  std::optional<std::string> text;
  if (read->done) {
    text = std::move(read->text);
    delete read;
  } else {
    read->abandoned = true;
    g_cancellable_cancel(cancel);
  }
  g_object_unref(cancel);
  return text;
}

}  // namespace zarn::ui::host
