/*
 * Runs the toolkit's file pick on GTK's native chooser across two threads. A pick shares one
 * PickCall with the main loop: `pick` files it in `waiting_` and hands `open_chooser` to the
 * default main context, then sleeps on the call's condition variable. `open_chooser` builds and
 * shows the dialog on the main loop, and `on_response` turns the dialog's response into an answer.
 * `close` answers every live call with a cancel. Each callback holds its own heap `CallPtr`, so
 * the call lives until the last of them is done.
 */
#include "runtime/gtk/gtk_file_chooser.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace zarn::ui::host {

// The pick thread fills `request` and `parent` before the handoff, and the main loop only reads
// them afterwards. `mutex` guards `answer` alone.
struct PickCall {
  portal::PickRequest request;
  GtkWindow* parent = nullptr;
  std::mutex mutex;
  std::condition_variable answered;
  std::optional<portal::PickAnswer> answer;

  // The first answer stands: a close may have answered already.
  void finish(portal::PickAnswer value) {
    std::lock_guard lock(mutex);
    if (answer) return;
    answer = std::move(value);
    answered.notify_all();
  }
};

namespace {

using CallPtr = std::shared_ptr<PickCall>;

void on_response(GtkNativeDialog* dialog, int response, gpointer data) {
  // This is the heap copy made when the handler was connected; deleting it below releases the
  // dialog's hold on the call.
  auto* call = static_cast<CallPtr*>(data);
  // Cancel, Escape and closing the chooser all answer as a cancel.
  portal::PickAnswer answer = portal::Cancelled{};
  if (response == GTK_RESPONSE_ACCEPT) {
    GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(GTK_NATIVE_DIALOG(dialog)));
    // `g_file_get_path` gives null for a file with no local path, which becomes a Failed answer
    // rather than a cancel.
    char* path = file != nullptr ? g_file_get_path(file) : nullptr;
    if (path != nullptr) {
      answer = portal::Chosen{path};
    } else {
      answer = portal::Failed{"the chosen file is not a local file"};
    }
    g_free(path);
    if (file != nullptr) g_object_unref(file);
  }
  (*call)->finish(std::move(answer));
  delete call;
  // Drops the reference from `gtk_file_chooser_native_new`, which has kept the dialog alive until
  // its response.
  g_object_unref(dialog);
}

gboolean open_chooser(gpointer data) {
  auto* call = static_cast<CallPtr*>(data);
  const portal::PickRequest& r = (*call)->request;
  const bool save = r.mode == portal::PickMode::Save;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      r.title.c_str(), (*call)->parent,
      save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
      r.accept_label.empty() ? nullptr : r.accept_label.c_str(), nullptr);
  for (const portal::FileFilter& f : r.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.label().c_str());
    for (const std::string& glob : f.globs()) gtk_file_filter_add_pattern(filter, glob.c_str());
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(GTK_NATIVE_DIALOG(dialog)), filter);
    // Drops this function's reference; the chooser keeps the filter.
    g_object_unref(filter);
  }
  // A suggested name applies only to saving; an open chooser ignores it.
  if (save && r.suggested_name) {
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(GTK_NATIVE_DIALOG(dialog)),
                                      r.suggested_name->c_str());
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  // The handler gets its own `CallPtr`, because `drop_call` frees the invoke's copy as soon as
  // this function returns.
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), new CallPtr(*call));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  return G_SOURCE_REMOVE;
}

// The destroy notify of the invoke: it frees the `CallPtr` handed to `open_chooser` once the main
// context is done with it.
void drop_call(gpointer data) {
  delete static_cast<CallPtr*>(data);
}

}  // namespace

portal::PickAnswer NativeFileChooser::pick(const portal::PickRequest& request) {
  auto call = std::make_shared<PickCall>();
  call->request = request;
  call->parent = parent_;
  {
    std::lock_guard lock(mutex_);
    // After `close`, a pick answers at once without touching the main loop.
    if (closed_) return portal::Cancelled{};
    // Prunes finished picks so that `waiting_` does not grow with every pick.
    std::erase_if(waiting_, [](const auto& w) { return w.expired(); });
    waiting_.push_back(call);
  }
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, open_chooser, new CallPtr(call),
                             drop_call);
  std::unique_lock lock(call->mutex);
  // The predicate guards against spurious wakeups; `finish` sets `answer` under the same mutex.
  call->answered.wait(lock, [&] { return call->answer.has_value(); });
  return std::move(*call->answer);
}

void NativeFileChooser::close() {
  // The list is swapped out under `mutex_`, and the calls are finished outside it, so `finish`
  // never takes a call's mutex while `mutex_` is held.
  std::vector<std::weak_ptr<PickCall>> waiting;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    waiting.swap(waiting_);
  }
  for (const auto& w : waiting) {
    // A pick that has already returned no longer locks; one that has already been answered keeps
    // its first answer.
    if (auto call = w.lock()) call->finish(portal::Cancelled{});
  }
}

}  // namespace zarn::ui::host
