/*
 * Routes each file-chooser request to whichever chooser is installed, running it on a worker
 * thread of its own and handing back the receiving end of a one-shot channel. The installed
 * chooser lives in one process-wide slot guarded by a mutex; it starts out as, and falls back to,
 * a chooser that fails every request. A request keeps its own reference to the chooser it started
 * with, so installing another one mid-request does not affect it. Anything thrown by the chooser
 * becomes a Failed answer.
 */
#include "runtime/ui/portal.h"

#include <exception>
#include <mutex>

#include "runtime/base/named_thread.h"

namespace zarn::ui::portal {

namespace {

class UnavailableChooser final : public FileChooser {
 public:
  PickAnswer pick(const PickRequest&) override { return Failed{"no file chooser is available"}; }
};

std::mutex& chooser_mutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<FileChooser>& chooser_slot() {
  static std::shared_ptr<FileChooser> chooser = std::make_shared<UnavailableChooser>();
  return chooser;
}

}  // namespace

FileFilter FileFilter::all_files() {
  return FileFilter("All files").glob("*");
}

void set_file_chooser(std::shared_ptr<FileChooser> chooser) {
  // Null is swapped for the failing chooser before locking, so the slot is never empty and send
  // can call through it unchecked.
  if (!chooser) chooser = std::make_shared<UnavailableChooser>();
  std::lock_guard lock(chooser_mutex());
  chooser_slot() = std::move(chooser);
}

PickReceiver send(PickRequest request) {
  auto channel = base::one_shot_channel<PickAnswer>();
  std::shared_ptr<FileChooser> chooser;
  {
    std::lock_guard lock(chooser_mutex());
    // Copying the shared pointer keeps this chooser alive for the worker even if set_file_chooser
    // replaces the slot meanwhile.
    chooser = chooser_slot();
  }
  // The name is copied out first because the request itself is moved into the lambda in the same
  // call.
  std::string thread_name = request.thread_name;
  (void)base::start_worker_thread(
      std::move(thread_name), [sender = std::move(channel.sender), chooser = std::move(chooser),
                               request = std::move(request)]() mutable {
        // This default is what a non-std exception leaves behind, since the catch-all does not set
        // an answer.
        PickAnswer answer = Failed{"file chooser failed"};
        try {
          answer = chooser->pick(request);
        } catch (const std::exception& e) {
          answer = Failed{e.what()};
        } catch (...) {
        }
        (void)std::move(sender).send(std::move(answer));
      });
  return PickReceiver(std::move(channel.receiver));
}

}  // namespace zarn::ui::portal
