/*
 * Tests that result_or_exception passes through the body's value or error unchanged. Exceptions
 * thrown by the body are turned into error text and then into a result by the given callback;
 * errors are matched by prefix.
 */
#include "runtime/base/worker_body.h"

#include <gtest/gtest.h>

#include <expected>
#include <functional>
#include <stdexcept>
#include <string>

namespace zarn::base {
namespace {

TEST(WorkerBody, ExceptionsBecomeTheJobsError) {
  struct Case {
    const char* name;
    std::function<std::expected<int, std::string>()> body;
    std::expected<int, std::string> expected;  // an error is matched as a prefix
  };
  const Case cases[] = {
      {"returns", [] { return 7; }, 7},
      {"error value", [] { return std::unexpected(std::string("bad input")); },
       std::unexpected(std::string("bad input"))},
      // A string grown past its maximum, as an unchecked count in a reader makes it.
      {"length error",
       []() -> std::expected<int, std::string> {
         std::string text;
         // Asking for one more character than max_size throws std::length_error, which is expected
         // to be reported as text starting "internal failure (".
         text.append(text.max_size() + 1, ' ');
         return 0;
       },
       std::unexpected(std::string("internal failure ("))},
      {"out of memory", []() -> std::expected<int, std::string> { throw std::bad_alloc(); },
       std::unexpected(std::string("not enough memory"))},
      {"not an exception class", []() -> std::expected<int, std::string> { throw 3; },
       std::unexpected(std::string("internal failure"))},
  };
  for (const auto& c : cases) {
    const auto got =
        result_or_exception(c.body, [](std::string text) -> std::expected<int, std::string> {
          return std::unexpected(std::move(text));
        });
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
    if (got) {
      EXPECT_EQ(*got, *c.expected) << c.name;
    } else {
      // Only the start is compared, since the text after the known prefix is not fixed here.
      EXPECT_TRUE(got.error().starts_with(c.expected.error())) << c.name << ": " << got.error();
    }
  }
}

}  // namespace
}  // namespace zarn::base
