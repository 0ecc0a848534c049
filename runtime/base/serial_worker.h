#pragma once
// A named worker thread kept for the bodies given to it, which it runs one after another. A
// thread started per job costs its caller a thread creation each time, and that can stall for
// milliseconds while the last worker's memory is being unmapped: a save must not hold up the
// frame that starts it. Queued and running bodies count as worker bodies (named_thread.h). The
// worker is owned by the part that uses it: its destructor runs what is queued, then joins the
// thread, so nothing outside it needs to know the worker exists.

#include <concepts>
#include <condition_variable>
#include <deque>
#include <exception>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

#include "runtime/base/named_thread.h"

namespace zarn::base {

// A body for a worker: any callable run once, move-only ones included (a body usually owns a
// channel's sender). The standard move-only function wrapper is missing from some standard
// libraries the program builds with.
class WorkerBody {
 public:
  WorkerBody() = default;
  template <class F>
  requires(!std::same_as<std::remove_cvref_t<F>, WorkerBody> && std::invocable<F&>)
      WorkerBody(F body)
      : held_(std::make_unique<Held<F>>(std::move(body))) {}

  void operator()() { held_->run(); }

 private:
  struct Callable {
    virtual ~Callable() = default;
    virtual void run() = 0;
  };
  template <class F>
  struct Held final : Callable {
    explicit Held(F f) : body(std::move(f)) {}
    void run() override { body(); }
    F body;
  };
  std::unique_ptr<Callable> held_;
};

class SerialWorker {
 public:
  explicit SerialWorker(std::string name) : name_(std::move(name)) {}
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;
  // Runs what is queued, then joins the thread.
  ~SerialWorker() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    waiting_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  // Runs `body` after the bodies given before it. On failure to start the thread the body is
  // destroyed unrun (so a channel sender inside it reads as disconnected) and the system
  // error's text is returned.
  std::expected<void, std::string> post(WorkerBody body) {
    detail::count_body_started();
    std::unique_lock lock(mutex_);
    if (!thread_.joinable()) {
      std::string failure;
      try {
        thread_ = std::thread([this] { run(); });
      } catch (const std::system_error& e) {
        failure = e.code().message();
      } catch (const std::exception& e) {
        failure = e.what();
      }
      if (!thread_.joinable()) {
        lock.unlock();
        { auto dropped = std::move(body); }
        detail::count_body_ended();
        return std::unexpected(std::move(failure));
      }
    }
    bodies_.push_back(std::move(body));
    lock.unlock();
    waiting_.notify_all();
    return {};
  }

 private:
  void run() {
    name_this_thread(name_);
    for (;;) {
      WorkerBody body;
      {
        std::unique_lock lock(mutex_);
        waiting_.wait(lock, [this] { return !bodies_.empty() || stopping_; });
        if (bodies_.empty()) return;
        body = std::move(bodies_.front());
        bodies_.pop_front();
      }
      // The body (and everything it captured) is gone before it counts as ended.
      body();
      body = {};
      detail::count_body_ended();
    }
  }

  const std::string name_;
  std::mutex mutex_;
  std::condition_variable waiting_;
  std::deque<WorkerBody> bodies_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace zarn::base
