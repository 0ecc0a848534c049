/*
 * Implements a GdkContentProvider subclass that holds a copied string on the heap. Asked for a
 * GValue string, it answers at once. Asked for bytes in a mime type, it runs a GTask chain:
 * `gdk_content_serialize_async` fills a memory stream, `on_serialized` writes those bytes to the
 * target, and `close_then_return` closes the target. `on_closed` then completes the task with the
 * first error seen. A `Write` carries the streams, bytes and error through the chain and is freed
 * with the task.
 */
#include "runtime/gtk/gtk_text_content.h"

#include <gio/gio.h>
#include <glib.h>

#include <utility>

namespace zarn::ui::host {
namespace {

// `parent_instance` must come first for GObject casts. GObject allocates the instance without
// running C++ constructors, so the string is held through a pointer made in `text_content_init`.
struct TextContent {
  GdkContentProvider parent_instance;
  std::string* text;
};
struct TextContentClass {
  GdkContentProviderClass parent_class;
};

GType text_content_get_type();
// Generates `text_content_get_type`, `text_content_parent_class`, and the calls to
// `text_content_class_init` and `text_content_init`.
G_DEFINE_TYPE(TextContent, text_content, GDK_TYPE_CONTENT_PROVIDER)

const std::string& text_of(GdkContentProvider* provider) {
  // Valid from init until finalize, since `text` is allocated in init and deleted only in
  // finalize.
  return *reinterpret_cast<TextContent*>(provider)->text;
}

// One request of another program, from the serialized bytes to the closed stream.
struct Write {
  // The target is referenced for the whole chain; `serialized` collects GDK's bytes before they
  // are written.
  GOutputStream* target;
  GOutputStream* serialized = g_memory_output_stream_new_resizable();
  // Holding the bytes keeps the buffer passed to `write_all_async` alive until the write finishes.
  GBytes* bytes = nullptr;
  // The first failure of serialize or write, reported only after the close.
  GError* error = nullptr;

  explicit Write(GOutputStream* stream) : target(G_OUTPUT_STREAM(g_object_ref(stream))) {}
  Write(const Write&) = delete;
  Write& operator=(const Write&) = delete;
  ~Write() {
    g_object_unref(target);
    g_object_unref(serialized);
    if (bytes != nullptr) g_bytes_unref(bytes);
    if (error != nullptr) g_error_free(error);
  }
};

Write& write_of(GTask* task) {
  return *static_cast<Write*>(g_task_get_task_data(task));
}

void on_closed(GObject* source, GAsyncResult* result, gpointer data) {
  auto* task = static_cast<GTask*>(data);
  Write& write = write_of(task);
  GError* error = nullptr;
  g_output_stream_close_finish(G_OUTPUT_STREAM(source), result, &error);
  // An earlier serialize or write error wins over a close error, which is then freed.
  if (write.error != nullptr) {
    if (error != nullptr) g_error_free(error);
    g_task_return_error(task, std::exchange(write.error, nullptr));
  } else if (error != nullptr) {
    g_task_return_error(task, error);
  } else {
    g_task_return_boolean(task, TRUE);
  }
  // Releases the reference from `g_task_new`; the `Write` is freed when the task goes.
  g_object_unref(task);
}

// Closed here even after a failure: GDK's close afterwards then finds nothing left to wait for.
// The close is not cancellable, so that the stream is always closed.
void close_then_return(GTask* task) {
  g_output_stream_close_async(write_of(task).target, g_task_get_priority(task), nullptr, on_closed,
                              task);
}

void on_written(GObject* source, GAsyncResult* result, gpointer data) {
  auto* task = static_cast<GTask*>(data);
  // The byte count is not needed: any failure lands in `write.error`, and the stream is closed
  // either way.
  g_output_stream_write_all_finish(G_OUTPUT_STREAM(source), result, nullptr, &write_of(task).error);
  close_then_return(task);
}

void on_serialized(GObject*, GAsyncResult* result, gpointer data) {
  auto* task = static_cast<GTask*>(data);
  Write& write = write_of(task);
  // A failed serialization skips the write and goes straight to closing.
  if (!gdk_content_serialize_finish(result, &write.error)) {
    close_then_return(task);
    return;
  }
  // Moves the buffer into `write.bytes`, whose lifetime the `Write` controls.
  write.bytes = g_memory_output_stream_steal_as_bytes(G_MEMORY_OUTPUT_STREAM(write.serialized));
  gsize size = 0;
  const void* bytes = g_bytes_get_data(write.bytes, &size);
  g_output_stream_write_all_async(write.target, bytes, size, g_task_get_priority(task),
                                  g_task_get_cancellable(task), on_written, task);
}

GdkContentFormats* text_content_ref_formats(GdkContentProvider*) {
  // Starts from the string GType and adds every mime type GDK can serialize a string into.
  return gdk_content_formats_union_serialize_mime_types(
      gdk_content_formats_new_for_gtype(G_TYPE_STRING));
}

gboolean text_content_get_value(GdkContentProvider* provider, GValue* value, GError** error) {
  // Values of any other type are left to the parent class.
  if (!G_VALUE_HOLDS_STRING(value)) {
    return GDK_CONTENT_PROVIDER_CLASS(text_content_parent_class)->get_value(provider, value, error);
  }
  // `g_value_set_string` copies, so the value does not depend on this provider's string.
  g_value_set_string(value, text_of(provider).c_str());
  return TRUE;
}

// The bytes are GDK's serialization of the string, so every format reads as it did with GDK's
// own string content.
void text_content_write_mime_type_async(GdkContentProvider* provider, const char* mime_type,
                                        GOutputStream* stream, int io_priority,
                                        GCancellable* cancellable, GAsyncReadyCallback callback,
                                        gpointer data) {
  // The task keeps the provider as its source object and carries the caller's callback.
  GTask* task = g_task_new(provider, cancellable, callback, data);
  g_task_set_priority(task, io_priority);
  auto* write = new Write(stream);
  // The `Write` is destroyed along with the task, whichever step ends the chain.
  g_task_set_task_data(task, write, [](gpointer w) { delete static_cast<Write*>(w); });
  GValue value = G_VALUE_INIT;
  g_value_init(&value, G_TYPE_STRING);
  g_value_set_string(&value, text_of(provider).c_str());
  gdk_content_serialize_async(write->serialized, mime_type, &value, io_priority, cancellable,
                              on_serialized, task);
  g_value_unset(&value);
}

gboolean text_content_write_mime_type_finish(GdkContentProvider*, GAsyncResult* result,
                                             GError** error) {
  // Gives TRUE, or the error that `on_closed` chose.
  return g_task_propagate_boolean(G_TASK(result), error);
}

void text_content_finalize(GObject* object) {
  // Deletes the string before chaining up to the parent's finalize.
  delete std::exchange(reinterpret_cast<TextContent*>(object)->text, nullptr);
  G_OBJECT_CLASS(text_content_parent_class)->finalize(object);
}

void text_content_class_init(TextContentClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = text_content_finalize;
  auto* provider = GDK_CONTENT_PROVIDER_CLASS(klass);
  provider->ref_formats = text_content_ref_formats;
  provider->get_value = text_content_get_value;
  provider->write_mime_type_async = text_content_write_mime_type_async;
  provider->write_mime_type_finish = text_content_write_mime_type_finish;
}

void text_content_init(TextContent* self) {
  // Every instance starts with an empty string, so `text_of` never meets a null pointer.
  self->text = new std::string();
}

}  // namespace

// The caller receives the full reference from `g_object_new` and owns the content.
GdkContentProvider* text_content_new(std::string text) {
  auto* content = static_cast<TextContent*>(g_object_new(text_content_get_type(), nullptr));
  *content->text = std::move(text);
  return GDK_CONTENT_PROVIDER(content);
}

}  // namespace zarn::ui::host
