#include "runtime/gtk/gtk_clipboard.h"

#include <gio/gio.h>
#include <glib.h>

#include <optional>
#include <string>
#include <utility>

#include "runtime/gtk/gtk_text_content.h"

namespace zarn::ui::host {
namespace {

// What the display library's callbacks fill in. They hold their own reference: a cancelled
// read still calls back once, after its reader may have gone.
struct ReadState {
  bool arrived = false;
  std::optional<std::string> text;
};
using StateRef = std::shared_ptr<ReadState>;

void arrive(StateRef* ref, std::optional<std::string> text) {
  (*ref)->text = std::move(text);
  (*ref)->arrived = true;
  delete ref;
}

class GdkRead final : public text_selection::ClipboardRead {
 public:
  GdkRead(StateRef state, GCancellable* cancel) : state_(std::move(state)), cancel_(cancel) {}
  GdkRead(const GdkRead&) = delete;
  GdkRead& operator=(const GdkRead&) = delete;
  ~GdkRead() override {
    if (!state_->arrived) g_cancellable_cancel(cancel_);
    g_object_unref(cancel_);
  }
  bool arrived() const override { return state_->arrived; }
  std::optional<std::string> take() override { return std::exchange(state_->text, std::nullopt); }

 private:
  StateRef state_;
  GCancellable* cancel_;
};

void on_spliced(GObject* source, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  std::optional<std::string> text;
  if (g_output_stream_splice_finish(G_OUTPUT_STREAM(source), result, &error) >= 0) {
    auto* out = G_MEMORY_OUTPUT_STREAM(source);
    text = std::string(static_cast<const char*>(g_memory_output_stream_get_data(out)),
                       g_memory_output_stream_get_data_size(out));
  }
  if (error != nullptr) g_error_free(error);
  g_object_unref(source);
  arrive(static_cast<StateRef*>(data), std::move(text));
}

// The bytes as the other program offered them: the text conversion of the display library
// would cut the text at a NUL and spell invalid bytes out as "\FF", so the paste could not
// tell such text from what the user meant.
struct StreamStart {
  StateRef* state;
  GCancellable* cancel;
};

void on_stream(GObject* source, GAsyncResult* result, gpointer data) {
  auto* start = static_cast<StreamStart*>(data);
  GError* error = nullptr;
  GInputStream* stream = gdk_clipboard_read_finish(GDK_CLIPBOARD(source), result, nullptr, &error);
  if (error != nullptr) g_error_free(error);
  if (stream == nullptr) {
    arrive(start->state, std::nullopt);
  } else {
    GOutputStream* out = g_memory_output_stream_new_resizable();
    g_output_stream_splice_async(
        out, stream,
        static_cast<GOutputStreamSpliceFlags>(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE |
                                              G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET),
        G_PRIORITY_DEFAULT, start->cancel, on_spliced, start->state);
    g_object_unref(stream);
  }
  g_object_unref(start->cancel);
  delete start;
}

// Our own copy answers at once, without a round trip through the display.
std::optional<std::string> local_text(GdkClipboard* clipboard) {
  GdkContentProvider* content = gdk_clipboard_get_content(clipboard);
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

}  // namespace

bool GdkTextClipboard::set_text(std::string_view text) {
  GdkContentProvider* content = text_content_new(std::string(text));
  gdk_clipboard_set_content(clipboard_, content);
  g_object_unref(content);
  return true;
}

std::unique_ptr<text_selection::ClipboardRead> GdkTextClipboard::read_text() {
  if (gdk_clipboard_is_local(clipboard_)) {
    return text_selection::answered_read(local_text(clipboard_));
  }
  auto state = std::make_shared<ReadState>();
  GCancellable* cancel = g_cancellable_new();
  auto* start = new StreamStart{new StateRef(state), G_CANCELLABLE(g_object_ref(cancel))};
  static const char* kTextTypes[] = {"text/plain;charset=utf-8", "text/plain", nullptr};
  gdk_clipboard_read_async(clipboard_, kTextTypes, G_PRIORITY_DEFAULT, cancel, on_stream, start);
  return std::make_unique<GdkRead>(std::move(state), cancel);
}

}  // namespace zarn::ui::host
