// Any bytes up to a cell's 32 KB: a tree or an error value, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formula/parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 32768) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto result = quillo::parse_formula(text);
  // The same text always gives the same answer.
  auto again = quillo::parse_formula(text);
  if (result.has_value() != again.has_value()) __builtin_trap();
  if (!result && result.error() != again.error()) __builtin_trap();
  return 0;
}
