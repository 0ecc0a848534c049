// Finding, shifting and rewriting references in arbitrary formula text: never a crash, and
// every found reference lies inside the text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "formula/references.h"
#include "runtime/text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Two offsets and an index first, then the text.
  if (size < 20 || size > 32768 + 20) return 0;
  std::int64_t dc = 0;
  std::int64_t dr = 0;
  std::uint32_t index = 0;
  std::memcpy(&dc, data, 8);
  std::memcpy(&dr, data + 8, 8);
  std::memcpy(&index, data + 16, 4);
  const std::string_view text(reinterpret_cast<const char*>(data + 20), size - 20);

  const std::size_t chars = zarn::utf8::char_count(text);
  for (const auto& reference : quillo::find_formula_references(text)) {
    if (reference.start >= reference.end || reference.end > chars) __builtin_trap();
    if (reference.c0 > reference.c1 || reference.r0 > reference.r1) __builtin_trap();
  }
  (void)quillo::shift_formula_references(text, dc, dr);
  (void)quillo::rewrite_formula_for_row_delete(text, index);
  (void)quillo::rewrite_formula_for_row_insert(text, index);
  (void)quillo::rewrite_formula_for_column_delete(text, index);
  (void)quillo::rewrite_formula_for_column_insert(text, index);
  return 0;
}
