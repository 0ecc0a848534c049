#pragma once
// Worker bodies run code that may throw (a library, an allocation). An exception that left a
// worker thread would end the whole program, so each body turns it into its job's error.

#include <exception>
#include <new>
#include <string>
#include <utility>

namespace zarn::base {

// The text a worker reports for an exception it caught.
inline std::string exception_text(const std::exception_ptr& caught) {
  try {
    std::rethrow_exception(caught);
  } catch (const std::bad_alloc&) {
    return "not enough memory";
  } catch (const std::exception& e) {
    return std::string("internal failure (") + e.what() + ")";
  } catch (...) {
    return "internal failure";
  }
}

// `body()`, or `on_exception(text)` when the body throws.
template <class Body, class OnException>
auto result_or_exception(Body&& body, OnException&& on_exception) -> decltype(body()) {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return std::forward<OnException>(on_exception)(exception_text(std::current_exception()));
  }
}

}  // namespace zarn::base
