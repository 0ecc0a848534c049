#include "runtime/ui/portal.h"

#include <pthread.h>

#include <exception>
#include <mutex>
#include <thread>

namespace zarn::ui::portal {

struct Channel {
  std::mutex mutex;
  std::optional<PickAnswer> answer;
  bool sender_done = false;
  bool delivered = false;
};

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

void name_this_thread(const std::string& name) {
  // Linux keeps 15 bytes of a thread name; a longer one is cut rather than refused.
  std::string cut = name.substr(0, 15);
  if (!cut.empty()) pthread_setname_np(pthread_self(), cut.c_str());
}

}  // namespace

FileFilter FileFilter::all_files() {
  return FileFilter("All files").glob("*");
}

void set_file_chooser(std::shared_ptr<FileChooser> chooser) {
  if (!chooser) chooser = std::make_shared<UnavailableChooser>();
  std::lock_guard lock(chooser_mutex());
  chooser_slot() = std::move(chooser);
}

Received PickReceiver::try_receive() {
  std::lock_guard lock(channel_->mutex);
  if (channel_->answer) {
    PickAnswer answer = std::move(*channel_->answer);
    channel_->answer.reset();
    channel_->delivered = true;
    return answer;
  }
  if (channel_->sender_done || channel_->delivered) return Disconnected{};
  return Waiting{};
}

PickReceiver send(PickRequest request) {
  auto channel = std::make_shared<Channel>();
  std::shared_ptr<FileChooser> chooser;
  {
    std::lock_guard lock(chooser_mutex());
    chooser = chooser_slot();
  }
  std::thread([channel, chooser = std::move(chooser), request = std::move(request)] {
    name_this_thread(request.thread_name);
    PickAnswer answer = Failed{"file chooser failed"};
    try {
      answer = chooser->pick(request);
    } catch (const std::exception& e) {
      answer = Failed{e.what()};
    } catch (...) {
    }
    std::lock_guard lock(channel->mutex);
    channel->answer = std::move(answer);
    channel->sender_done = true;
  }).detach();
  return PickReceiver(std::move(channel));
}

}  // namespace zarn::ui::portal
