#pragma once
// Starting a named, detached worker thread. Failing to start is an error value, never an
// exception; a name longer than Linux's 15 bytes is cut, never a reason to fail.

#include <pthread.h>

#include <exception>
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

// Runs `body` on a new thread named `name` whose handle is dropped at once. On failure the
// body is destroyed unrun (so a channel sender inside it reads as disconnected) and the
// system error's text is returned.
template <class Body>
std::expected<void, std::string> start_detached_thread(std::string name, Body body) {
  try {
    std::thread([name = std::move(name), body = std::move(body)]() mutable {
      name_this_thread(name);
      std::move(body)();
    }).detach();
  } catch (const std::system_error& e) {
    return std::unexpected(e.code().message());
  } catch (const std::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
  return {};
}

}  // namespace zarn::base
