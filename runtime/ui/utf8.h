#pragma once
// Byte-offset arithmetic on UTF-8 text for the editors: every offset handed out lies on a
// code point boundary, and malformed input is repaired rather than trusted.

#include <cstddef>
#include <string>
#include <string_view>

namespace zarn::ui::utf8 {

// Decodes one code point at `offset`; malformed or truncated sequences decode as U+FFFD and
// advance by one byte. `length` receives the number of bytes consumed.
char32_t decode(std::string_view text, std::size_t offset, std::size_t& length);
void append(std::string& out, char32_t cp);

// Replaces every malformed sequence by U+FFFD.
std::string sanitize(std::string_view text);

bool is_boundary(std::string_view text, std::size_t offset);
// The nearest boundary at or before `offset` (clamped to the text's size).
std::size_t floor_boundary(std::string_view text, std::size_t offset);
std::size_t next_boundary(std::string_view text, std::size_t offset);
std::size_t prev_boundary(std::string_view text, std::size_t offset);

std::size_t char_count(std::string_view text);
// Number of characters before `offset`; the byte offset of the `index`-th character,
// the text's size when the index lies beyond it.
std::size_t char_index(std::string_view text, std::size_t offset);
std::size_t byte_offset(std::string_view text, std::size_t index);

}  // namespace zarn::ui::utf8
