#pragma once
// Starting a named worker thread. Failing to start is an error value, never an exception; a
// name longer than Linux's 15 bytes is cut, never a reason to fail. Every worker started here is
// owned by the process's worker list and joined before the process ends (join_worker_threads),
// as a kept worker (serial_worker.h) is joined by the part that owns it: no worker still runs
// while libraries tear themselves down in exit handlers (a worker still hashing while the
// crypto library does so crashes). A worker that has returned is joined the next time one
// starts, so the list stays as short as the work in flight.

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <expected>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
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

struct WorkerThreads {
  struct Worker {
    std::thread thread;
    bool returned = false;
  };
  std::mutex mutex;
  std::condition_variable ended;
  // Bodies given to workers that have not returned yet (a kept worker's queued bodies count).
  std::size_t running = 0;
  std::list<Worker> workers;

  // Joins the workers whose bodies have returned; the caller holds no lock.
  void join_returned() {
    std::list<Worker> returned;
    {
      std::lock_guard lock(mutex);
      for (auto it = workers.begin(); it != workers.end();) {
        auto next = std::next(it);
        if (it->returned) returned.splice(returned.end(), workers, it);
        it = next;
      }
    }
    for (auto& w : returned) w.thread.join();
  }
};

inline WorkerThreads& worker_threads() {
  // Never destroyed: the list must outlive static destructors that may still start nothing.
  static auto* threads = new WorkerThreads;
  return *threads;
}

inline void count_body_started() {
  auto& threads = worker_threads();
  std::lock_guard lock(threads.mutex);
  ++threads.running;
}

inline void count_body_ended() {
  auto& threads = worker_threads();
  std::lock_guard lock(threads.mutex);
  --threads.running;
  threads.ended.notify_all();
}

// Starts `run` on an owned thread; `run` must not throw.
inline std::expected<void, std::string> start_owned_thread(std::function<void()> run) {
  auto& threads = worker_threads();
  threads.join_returned();
  std::unique_lock lock(threads.mutex);
  auto slot = threads.workers.emplace(threads.workers.end());
  try {
    slot->thread = std::thread([run = std::move(run), slot, &threads]() mutable {
      run();
      std::lock_guard done(threads.mutex);
      slot->returned = true;
    });
  } catch (const std::system_error& e) {
    threads.workers.erase(slot);
    return std::unexpected(e.code().message());
  } catch (const std::exception& e) {
    threads.workers.erase(slot);
    return std::unexpected(std::string(e.what()));
  }
  return {};
}

}  // namespace detail

// How many bodies given to workers have not yet returned.
inline std::size_t worker_bodies_running() {
  auto& threads = detail::worker_threads();
  std::lock_guard lock(threads.mutex);
  return threads.running;
}

// Waits until every body given to a worker has returned or `limit` has passed; true when none
// runs.
inline bool wait_for_worker_bodies(std::chrono::milliseconds limit) {
  auto& threads = detail::worker_threads();
  std::unique_lock lock(threads.mutex);
  return threads.ended.wait_for(lock, limit, [&] { return threads.running == 0; });
}

// Joins every worker thread: for the end of the process, after the last body was given. Blocks
// until all have returned.
inline void join_worker_threads() {
  auto& threads = detail::worker_threads();
  std::list<detail::WorkerThreads::Worker> workers;
  {
    std::lock_guard lock(threads.mutex);
    workers.splice(workers.end(), threads.workers);
  }
  for (auto& w : workers) w.thread.join();
}

// Runs `body` on a new worker thread named `name`. On failure the body is destroyed unrun (so a
// channel sender inside it reads as disconnected) and the system error's text is returned.
template <class Body>
std::expected<void, std::string> start_worker_thread(std::string name, Body body) {
  detail::count_body_started();
  auto shared = std::make_shared<Body>(std::move(body));
  auto started = detail::start_owned_thread([name = std::move(name), shared]() mutable {
    name_this_thread(name);
    {
      // The body (and everything it captured) is gone before it counts as ended.
      auto run = std::move(*shared);
      shared.reset();
      std::move(run)();
    }
    detail::count_body_ended();
  });
  if (!started) {
    shared.reset();
    detail::count_body_ended();
  }
  return started;
}

}  // namespace zarn::base
