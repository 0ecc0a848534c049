#pragma once
// Starting a named, detached worker thread. Failing to start is an error value, never an
// exception; a name longer than Linux's 15 bytes is cut, never a reason to fail. Detached
// threads are counted while they run, so that whoever ends the process can wait for them or
// leave without running exit handlers under their feet (a worker still hashing while the
// crypto library tears itself down at exit crashes).

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <expected>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace zarn::base {

inline constexpr std::size_t kThreadNameBytes = 15;

inline void name_this_thread(const std::string& name) {
  const std::string cut = name.substr(0, kThreadNameBytes);
  if (!cut.empty()) pthread_setname_np(pthread_self(), cut.c_str());
}

namespace detail {

struct DetachedThreads {
  std::mutex mutex;
  std::condition_variable ended;
  std::size_t running = 0;
};

inline DetachedThreads& detached_threads() {
  // Never destroyed: a worker may end after static destructors have run.
  static auto* threads = new DetachedThreads;
  return *threads;
}

}  // namespace detail

// How many threads started by start_detached_thread have not yet returned from their body.
inline std::size_t detached_threads_running() {
  auto& threads = detail::detached_threads();
  std::lock_guard lock(threads.mutex);
  return threads.running;
}

// Waits until every detached thread has returned or `limit` has passed; true when none runs.
inline bool wait_for_detached_threads(std::chrono::milliseconds limit) {
  auto& threads = detail::detached_threads();
  std::unique_lock lock(threads.mutex);
  return threads.ended.wait_for(lock, limit, [&] { return threads.running == 0; });
}

// Runs `body` on a new thread named `name` whose handle is dropped at once. On failure the
// body is destroyed unrun (so a channel sender inside it reads as disconnected) and the
// system error's text is returned.
template <class Body>
std::expected<void, std::string> start_detached_thread(std::string name, Body body) {
  auto& threads = detail::detached_threads();
  {
    std::lock_guard lock(threads.mutex);
    ++threads.running;
  }
  auto not_started = [&threads](std::string error) -> std::expected<void, std::string> {
    std::lock_guard lock(threads.mutex);
    --threads.running;
    threads.ended.notify_all();
    return std::unexpected(std::move(error));
  };
  try {
    std::thread([name = std::move(name), body = std::move(body), &threads]() mutable {
      name_this_thread(name);
      {
        // The body (and everything it captured) is gone before the thread counts as ended.
        auto run = std::move(body);
        std::move(run)();
      }
      std::lock_guard lock(threads.mutex);
      --threads.running;
      threads.ended.notify_all();
    }).detach();
  } catch (const std::system_error& e) {
    return not_started(e.code().message());
  } catch (const std::exception& e) {
    return not_started(std::string(e.what()));
  }
  return {};
}

}  // namespace zarn::base
