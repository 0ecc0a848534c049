#pragma once
// A named worker thread kept for the bodies given to it, which it runs one after another. A
// thread started per job costs its caller a thread creation each time, and that can stall for
// milliseconds while the last worker's memory is being unmapped: a save must not hold up the
// frame that starts it. Bodies count as detached threads while they wait or run, so that
// whoever ends the process waits for them as for any other worker (named_thread.h).

#include <condition_variable>
#include <deque>
#include <exception>
#include <expected>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "runtime/base/named_thread.h"

namespace zarn::base {

class SerialWorker {
 public:
  explicit SerialWorker(std::string name) : name_(std::move(name)) {}
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  // Runs `body` after the bodies given before it. On failure to start the thread the body is
  // destroyed unrun (so a channel sender inside it reads as disconnected) and the system
  // error's text is returned.
  std::expected<void, std::string> post(std::move_only_function<void()> body) {
    auto& threads = detail::detached_threads();
    {
      std::lock_guard lock(threads.mutex);
      ++threads.running;
    }
    std::unique_lock lock(mutex_);
    if (!started_) {
      try {
        // Never joined: a worker is made to live as long as the process.
        std::thread([this] { run(); }).detach();
        started_ = true;
      } catch (const std::exception& e) {
        lock.unlock();
        { auto dropped = std::move(body); }
        std::lock_guard count(threads.mutex);
        --threads.running;
        threads.ended.notify_all();
        const auto* system = dynamic_cast<const std::system_error*>(&e);
        return std::unexpected(system ? system->code().message() : std::string(e.what()));
      }
    }
    bodies_.push_back(std::move(body));
    lock.unlock();
    waiting_.notify_one();
    return {};
  }

 private:
  void run() {
    name_this_thread(name_);
    auto& threads = detail::detached_threads();
    for (;;) {
      std::move_only_function<void()> body;
      {
        std::unique_lock lock(mutex_);
        waiting_.wait(lock, [this] { return !bodies_.empty(); });
        body = std::move(bodies_.front());
        bodies_.pop_front();
      }
      // The body (and everything it captured) is gone before it counts as ended.
      std::move(body)();
      body = nullptr;
      std::lock_guard lock(threads.mutex);
      --threads.running;
      threads.ended.notify_all();
    }
  }

  const std::string name_;
  std::mutex mutex_;
  std::condition_variable waiting_;
  std::deque<std::move_only_function<void()>> bodies_;
  bool started_ = false;
};

}  // namespace zarn::base
