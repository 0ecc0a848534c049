#pragma once
// UTF-8 text, for the program and its toolkit alike: validation, decoding, repair, and
// conversions between character and byte offsets. Positions that users see (formula positions,
// text lengths, carets) count Unicode scalar values; a malformed byte counts as one character,
// so every offset handed out lies on a character boundary.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// One decoded scalar value and the number of bytes it took.
struct DecodedChar {
  char32_t code = 0;
  std::size_t length = 0;
};

bool is_valid(std::string_view text);

// Decodes the character starting at byte `pos`; nothing for malformed or truncated input.
std::optional<DecodedChar> decode(std::string_view text, std::size_t pos);

// The same, with a malformed or truncated sequence (or a position at the end) decoding as
// U+FFFD that takes one byte.
DecodedChar decode_or_replacement(std::string_view text, std::size_t pos);

// Appends the UTF-8 form of `code`; surrogates and values past U+10FFFF append U+FFFD.
void append(std::string& out, char32_t code);

// `text` with every malformed byte replaced by U+FFFD.
std::string sanitize(std::string_view text);

// Number of characters (each malformed byte counts as one).
std::size_t char_count(std::string_view text);

// Byte offset of character number `index`, clamped to the text's end.
std::size_t byte_offset(std::string_view text, std::size_t index);

// Number of characters that end at or before byte `offset`: the index of the character that
// contains it, or the count of all characters past the end.
std::size_t char_index(std::string_view text, std::size_t offset);

// The characters [start, start + count) of `text`, clamped to its end.
std::string_view substr(std::string_view text, std::size_t start, std::size_t count);

bool is_boundary(std::string_view text, std::size_t offset);
// The nearest boundary at or before `offset` (clamped to the text's size).
std::size_t floor_boundary(std::string_view text, std::size_t offset);
std::size_t next_boundary(std::string_view text, std::size_t offset);
std::size_t prev_boundary(std::string_view text, std::size_t offset);

}  // namespace zarn::utf8
